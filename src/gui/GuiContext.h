#pragma once
// The services every widget works with, handed in by its owner: the input it
// reads, the device it draws with and the picture registry its pictures live in.
class DirectGraphic;
class ImageLayer;
class InputDevice;

struct GuiContext {
    InputDevice& input;
    DirectGraphic& graphic;
    ImageLayer& images;
};
