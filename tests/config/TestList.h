#pragma once
// Every test class of the tool registers itself here.
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace config_test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& testClasses();

template <class T>
struct RegisterTest {
    RegisterTest() {
        testClasses().push_back([] { return std::unique_ptr<QObject>(new T()); });
    }
};

}  // namespace config_test
