#include "platform/gfx/gl/GlEffect.h"

#include <algorithm>

#include "platform/gfx/gl/GlDevice.h"

namespace gfx {

GlEffect::GlEffect(GlDevice* device, GLuint program, std::vector<std::string> techniques)
    : GlObject(device), techniques_(std::move(techniques)) {
    info_.program = program;
    info_.locate();
}

GlEffect::~GlEffect() {
    if (device_) {
        device_->effectGone(this);
        glDeleteProgram(info_.program);
        device_->invalidateBindings();
    }
}

void GlEffect::orphan() { GlObject::orphan(); }

Result GlEffect::setTechnique(const char* name) {
    if (!name || std::find(techniques_.begin(), techniques_.end(), name) == techniques_.end()) return ERR_INVALIDCALL;
    technique_ = true;
    return OK;
}

Result GlEffect::setVector(const char* name, const Vector4& v) {
    if (!device_ || !name) return ERR_INVALIDCALL;
    // A uniform that the compiler removed has no location: that is not an error.
    const GLint loc = glGetUniformLocation(info_.program, name);
    if (loc >= 0) {
        glUseProgram(info_.program);
        glUniform4f(loc, v.x, v.y, v.z, v.w);
        device_->invalidateBindings();
    }
    return OK;
}

Result GlEffect::begin(uint32_t* passes, uint32_t) {
    if (!technique_ || begun_) return ERR_INVALIDCALL;
    begun_ = true;
    if (passes) *passes = 1;
    return OK;
}

Result GlEffect::beginPass(uint32_t pass) {
    if (!begun_ || inPass_ || pass != 0 || !device_) return ERR_INVALIDCALL;
    inPass_ = true;
    device_->setEffect(this);
    return OK;
}

Result GlEffect::endPass() {
    if (!inPass_) return ERR_INVALIDCALL;
    inPass_ = false;
    if (device_) device_->setEffect(nullptr);
    return OK;
}

Result GlEffect::end() {
    if (!begun_ || inPass_) return ERR_INVALIDCALL;
    begun_ = false;
    return OK;
}

}  // namespace gfx
