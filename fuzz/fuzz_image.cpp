// PNG and DDS pictures: their size, their pixels, and a texture made of them.
#include <memory>

#include "FuzzInput.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/RecordingDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzSetUp();
    using namespace gfx;
    static RecordingSystem system;
    // One small device serves all inputs, so its creation is not repeated for each picture.
    static Device* device = [] {
        PresentParameters p;
        p.backBufferWidth = 64;
        p.backBufferHeight = 64;
        Device* out = nullptr;
        system.createDevice(0, DEVTYPE_HAL, nullptr, 0, p, &out);
        return out;
    }();
    ImageInfo info;
    // The result is not checked: the decoder and the texture loader below get the same bytes even
    // when no size could be read, so each meets bad data by itself.
    getImageInfoFromFileInMemory(data, size, info);
    DecodedImage image;
    decodeImage(data, size, image);
    Texture* texture = nullptr;
    // Only a successful call leaves a texture to release; without the release, textures would pile
    // up over the inputs.
    if (succeeded(createTextureFromFileInMemory(device, data, size, FMT_UNKNOWN, POOL_MANAGED, &texture)))
        texture->release();
    return 0;
}
