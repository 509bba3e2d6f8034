#pragma once
// Records every call of the host's drawing library (libmodeler.so) for as long
// as it lives, through the library's observer. One recorder at a time.

#include <cstdint>
#include <vector>

#include "host/modeler/modeler_observer.h"
#include "tests/support/hash_mix.h"

class ModelerRecorder {
public:
    ModelerRecorder() { modeler_set_observer(&ModelerRecorder::observe, this); }
    ~ModelerRecorder() { modeler_set_observer(nullptr, nullptr); }
    ModelerRecorder(const ModelerRecorder&) = delete;
    ModelerRecorder& operator=(const ModelerRecorder&) = delete;

    const std::vector<ModelerCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    // The calls of one primitive, in order.
    std::vector<ModelerCall> of(ModelerPrimitive primitive) const
    {
        std::vector<ModelerCall> out;
        for (const ModelerCall& c : calls_) {
            if (c.primitive == primitive) {
                out.push_back(c);
            }
        }
        return out;
    }

    // Folds every call, with its arguments, matrix and colour, into h.
    void mixCallsInto(std::uint64_t& h) const
    {
        for (const ModelerCall& c : calls_) {
            mix(h, c.primitive);
            mix(h, c.args);
            mix(h, c.modelview);
            mix(h, c.color);
        }
    }

private:
    static void observe(const ModelerCall* call, void* self)
    {
        static_cast<ModelerRecorder*>(self)->calls_.push_back(*call);
    }

    std::vector<ModelerCall> calls_;
};
