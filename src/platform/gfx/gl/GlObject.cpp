/*
 * Keeps the object in its device's set until destruction, unless orphan() cleared m_device first.
 */
#include "platform/gfx/gl/GlObject.h"

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlObject::GlObject(GlDevice* device) : m_device(device) { m_device->track(this); }
GlObject::~GlObject() {
    if (m_device) m_device->untrack(this);
}

}  // namespace gfx
