#pragma once
// The account of the last load, kept in the engine's preference store under "saves_last_steamid"
// as decimal text.
#include <cstdint>
#include <string_view>

#include "engine/core/result.h"

namespace saves {

// 0 when the key is absent; an error naming the stored value when it is not an account number.
engine::Result<uint64_t> ReadStoredAccount();
// False when the preferences hold no account id at all (never stored, or the preferences were lost).
bool HasStoredAccount();
// Written back as decimal text; the store writes its file at its own flush points.
void StoreAccount(uint64_t id);

// Decimal digits only, surrounding blanks tolerated; a sign, a fraction or a value past 64 bits is
// refused.
bool ParseAccount(std::string_view text, uint64_t& out);

}  // namespace saves
