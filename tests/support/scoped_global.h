#pragma once
// Replaces a program-wide object for one scope: the pointer the program had
// comes back when the scope ends, whatever the test put there meanwhile.
namespace testsupport {

template <typename T>
class ScopedGlobal {
public:
    explicit ScopedGlobal(T*& global) : m_global(global), m_saved(global) {}
    ScopedGlobal(T*& global, T* value) : ScopedGlobal(global) { global = value; }
    ~ScopedGlobal() { m_global = m_saved; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

    void set(T* value) { m_global = value; }

private:
    T*& m_global;
    T* m_saved;
};

}  // namespace testsupport
