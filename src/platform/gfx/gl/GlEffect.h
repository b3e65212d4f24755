/*
 * Offers a GL program as an Effect that is also a GlObject, so the device can orphan it if it goes
 * away first. The device reaches the program through info().
 */
#pragma once
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlObject.h"
#include "platform/gfx/gl/ProgramInfo.h"

namespace gfx {

class GlEffect : public Effect, public GlObject {
public:
    GlEffect(GlDevice* device, GLuint program, std::vector<std::string> techniques);
    ~GlEffect() override;
    void orphan() override;
    // The object must come from new, and the pointer is dead after this call.
    void release() override { delete this; }
    Result setTechnique(const char* name) override;
    Result setVector(const char* name, const Vector4& value) override;
    Result begin(uint32_t* passes, uint32_t flags) override;
    Result beginPass(uint32_t pass) override;
    Result endPass() override;
    Result end() override;
    Result onLostDevice() override { return OK; }
    Result onResetDevice() override { return OK; }
    ProgramInfo& info() { return m_info; }

private:
    ProgramInfo m_info;
    std::vector<std::string> m_techniques;
    // m_technique stays set after end(), so one setTechnique serves many begin/end pairs.
    bool m_technique = false, m_begun = false, m_inPass = false;
};

}  // namespace gfx
