#pragma once

#include "tools/BankContent.h"

// A generated bank of a chosen size for benchmarks: leaf chapters under one
// parent per ten, every type the views show, shared-stem groups of three,
// five options a question and a picture marker in every twentieth stem.
struct SyntheticBankOptions {
    int questions = 50000;
    int chapters = 500;
    quint32 seed = 1;
};

BankContent synthesizeBank(const SyntheticBankOptions& options);
