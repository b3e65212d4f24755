/*
 * Runs one GL program through a nested call order: setTechnique, begin, beginPass, endPass, end.
 * Three flags enforce it, and a call out of turn returns ERR_INVALIDCALL and changes nothing.
 * Between beginPass and endPass the device holds a pointer to the effect.
 */
#include "platform/gfx/gl/GlEffect.h"

#include <algorithm>

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlEffect::GlEffect(GlDevice* device, GLuint program, std::vector<std::string> techniques)
    : GlObject(device), m_techniques(std::move(techniques)) {
    m_info.program = program;
    m_info.locate();
}

GlEffect::~GlEffect() {
    if (m_device) {
        m_device->effectGone(this);
        glDeleteProgram(m_info.program);
        // GL may hand the deleted program's number to a new one, which the device's cached binding
        // would then take for already in use.
        m_device->invalidateBindings();
    }
}

void GlEffect::orphan() { GlObject::orphan(); }

Result GlEffect::setTechnique(const char* name) {
    if (!name || std::find(m_techniques.begin(), m_techniques.end(), name) == m_techniques.end())
        return ERR_INVALIDCALL;
    m_technique = true;
    return OK;
}

Result GlEffect::setVector(const char* name, const Vector4& v) {
    if (!m_device || !name) return ERR_INVALIDCALL;
    // A uniform that the compiler removed has no location: that is not an error.
    const GLint loc = glGetUniformLocation(m_info.program, name);
    if (loc >= 0) {
        // glUniform4f writes to the program in use, so this one is bound behind the device's back
        // and the device's cached bindings must be dropped.
        glUseProgram(m_info.program);
        glUniform4f(loc, v.x, v.y, v.z, v.w);
        m_device->invalidateBindings();
    }
    return OK;
}

Result GlEffect::begin(uint32_t* passes, uint32_t) {
    if (!m_technique || m_begun) return ERR_INVALIDCALL;
    m_begun = true;
    if (passes) *passes = 1;
    return OK;
}

Result GlEffect::beginPass(uint32_t pass) {
    if (!m_begun || m_inPass || pass != 0 || !m_device) return ERR_INVALIDCALL;
    m_inPass = true;
    m_device->setEffect(this);
    return OK;
}

Result GlEffect::endPass() {
    if (!m_inPass) return ERR_INVALIDCALL;
    m_inPass = false;
    // An orphaned effect still clears its flag, so end() can follow.
    if (m_device) m_device->setEffect(nullptr);
    return OK;
}

Result GlEffect::end() {
    if (!m_begun || m_inPass) return ERR_INVALIDCALL;
    m_begun = false;
    return OK;
}

}  // namespace gfx
