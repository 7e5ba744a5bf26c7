#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "services/cp932.h"
#include "services/registry.h"
#include "services/windows/windows_text.h"

// The real registry. The program's names and texts are code page 932 whatever the system's own
// code page is, so the wide functions are used and every text converted here, as
// RegQueryValueExA / RegSetValueExA would on a Japanese system. A key is reopened for each call;
// nothing but its name and access is held.

namespace {

HKEY RootKey(RegistryRoot root) {
  return root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The game is a 32-bit program: its installer wrote where a 32-bit program sees HKLM\Software.
// A key written through the 64-bit view is taken too, as the Linux build takes it.
constexpr REGSAM kMachineViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

long OpenNative(RegistryRoot root, const AnsiString& subKey, uint32_t access, HKEY& key) {
  const std::wstring name = Cp932ToWideLossy(subKey);
  if (root == RegistryRoot::CurrentUser) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, access, &key);
  }
  // Read only, whatever was asked: the machine's keys are not the editor's to change, and a
  // user without administrator rights may not open them for writing at all.
  long status = kErrorFileNotFound;
  for (const REGSAM view : kMachineViews) {
    status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ | view, &key);
    if (status != kErrorFileNotFound) break;
  }
  return status;
}

// The raw value; for text types the UTF-16 bytes as stored.
long QueryNative(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 256;
  for (int tries = 0; tries < 8; ++tries) {
    data.resize(size);
    DWORD got = size;
    const long status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &got);
    if (status == ERROR_MORE_DATA) {
      size = got > size ? got : size * 2;
      continue;
    }
    if (status == ERROR_SUCCESS) data.resize(got);
    return status;
  }
  return ERROR_MORE_DATA;  // a value that keeps growing under us
}

}  // namespace

// The real registry: no places to look in.
long RegistryKey::Open(const Places&, RegistryRoot root, const AnsiString& subKey, uint32_t access,
                       RegistryKey& key) {
  key.Close();
  HKEY native = nullptr;
  const long status = OpenNative(root, subKey, access, native);
  if (status != ERROR_SUCCESS) return status;
  RegCloseKey(native);
  key.Opened(root, {}, subKey, access);
  return kErrorSuccess;
}

long RegistryKey::Create(const Places&, RegistryRoot root, const AnsiString& subKey,
                         uint32_t access, RegistryKey& key) {
  key.Close();
  if (root == RegistryRoot::LocalMachine) return kErrorAccessDenied;
  HKEY native = nullptr;
  const long status = RegCreateKeyExW(RootKey(root), Cp932ToWideLossy(subKey).c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, access, nullptr, &native, nullptr);
  if (status != ERROR_SUCCESS) return status;
  RegCloseKey(native);
  key.Opened(root, {}, subKey, access);
  return kErrorSuccess;
}

long RegistryKey::Query(const AnsiString& name, uint32_t* type, void* data, uint32_t& size) const {
  if (!open_) return kErrorInvalidHandle;
  if ((access_ & kKeyQueryValue) == 0) return kErrorAccessDenied;
  HKEY native = nullptr;
  long status = OpenNative(root_, path_, KEY_QUERY_VALUE, native);
  if (status != ERROR_SUCCESS) return status;
  DWORD nativeType = REG_NONE;
  std::vector<BYTE> raw;
  status = QueryNative(native, Cp932ToWideLossy(name), nativeType, raw);
  RegCloseKey(native);
  if (status != ERROR_SUCCESS) return status;

  std::string bytes;
  if (IsText(nativeType)) {
    std::wstring wide(raw.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty()) std::memcpy(wide.data(), raw.data(), wide.size() * sizeof(wchar_t));
    bytes = WideToCp932Lossy(wide);
  } else {
    bytes.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
  }
  const auto valueSize = static_cast<uint32_t>(bytes.size());
  const uint32_t bufferSize = size;
  size = valueSize;
  if (type != nullptr) *type = nativeType;
  if (data == nullptr) return kErrorSuccess;
  if (valueSize > bufferSize) return kErrorMoreData;
  if (valueSize > 0) std::memcpy(data, bytes.data(), valueSize);
  return kErrorSuccess;
}

long RegistryKey::Set(const AnsiString& name, uint32_t type, const void* data, uint32_t size) {
  if (!open_) return kErrorInvalidHandle;
  if (root_ == RegistryRoot::LocalMachine || (access_ & kKeySetValue) == 0) {
    return kErrorAccessDenied;
  }
  HKEY native = nullptr;
  long status = OpenNative(root_, path_, KEY_SET_VALUE, native);
  if (status != ERROR_SUCCESS) return status;
  std::string bytes;
  if (data != nullptr) bytes.assign(static_cast<const char*>(data), size);
  std::wstring wide;
  const BYTE* raw = reinterpret_cast<const BYTE*>(bytes.data());
  auto rawSize = static_cast<DWORD>(bytes.size());
  if (IsText(type)) {
    // The text and its terminating NUL go across as they are, so the NUL converts too.
    wide = Cp932ToWideLossy(bytes);
    raw = reinterpret_cast<const BYTE*>(wide.data());
    rawSize = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  }
  status = RegSetValueExW(native, Cp932ToWideLossy(name).c_str(), 0, type, raw, rawSize);
  RegCloseKey(native);
  return status;
}

void RegistryKey::Close() {
  open_ = false;
  path_.clear();
  access_ = 0;
  machineValues_ = RegistryHiveKey{};
}
