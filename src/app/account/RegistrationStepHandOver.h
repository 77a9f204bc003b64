#pragma once

// A registration screen (`LRVSNSViewController`) pushed by the step before it: whether it keeps
// a way back (the celebrity step, reached once signed up, has none).
struct RegistrationStepHandOver {
    bool canBack = true;
};
