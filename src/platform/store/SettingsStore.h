// SettingsStore: placeholder until the store module lands.
#pragma once
namespace store {
class SettingsStore {};
}  // namespace store
