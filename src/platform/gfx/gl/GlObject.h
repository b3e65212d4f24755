#pragma once

namespace gfx {

class GlDevice;

// Everything the device made; told when the device goes away first.
class GlObject {
public:
    explicit GlObject(GlDevice* device);
    virtual ~GlObject();
    virtual void orphan() { m_device = nullptr; }

protected:
    GlDevice* m_device;
};

}  // namespace gfx
