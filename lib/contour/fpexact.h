// Floating-point contraction off for the rest of the including file: no
// multiply and add are fused into one operation, so every product and sum
// is rounded on its own whatever the compiler and the target offer, and
// results that hinge on near-ties come out the same everywhere.
//
// Include it after the other headers: the pragma reaches every function
// defined after it in the file, and only those.
#pragma once

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
