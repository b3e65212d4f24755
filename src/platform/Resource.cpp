/*
 * Finds embedded data by a linear, case-sensitive search of an external table that must end with
 * an entry whose name is null.
 */
#include "platform/Resource.h"

namespace platform {

struct EmbeddedResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];

ResourceView findResource(std::string_view name) {
    for (const EmbeddedResource* r = kEmbeddedResources; r->name != nullptr; ++r) {
        if (name == r->name) return ResourceView{r->data, r->size};
    }
    return {};
}

}  // namespace platform
