#pragma once
// Asked by a TextProperty before every change of a value; a listener that
// answers false refuses the change.
#include <string>

class PropertyListener {
public:
    virtual ~PropertyListener() = default;
    virtual bool onChangeInt(const std::string& section, const std::string& key, int value) = 0;
    virtual bool onChangeString(const std::string& section, const std::string& key, const char* value) = 0;
};
