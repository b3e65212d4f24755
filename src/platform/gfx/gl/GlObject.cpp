#include "platform/gfx/gl/GlObject.h"

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlObject::GlObject(GlDevice* device) : device_(device) { device_->track(this); }
GlObject::~GlObject() {
    if (device_) device_->untrack(this);
}

}  // namespace gfx
