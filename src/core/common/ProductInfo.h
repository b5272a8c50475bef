#pragma once
// Product identity shown by the windows and written into files.
namespace rez {
inline constexpr const char* kSoftwareCode = "REZ4410";
inline constexpr const char* kProductDescription = "EtherCAT Master / OPC UA Server - Converter";
inline constexpr const char* kSoftwareVersion = "1.000";
inline constexpr const char* kDeviceModel = "ZOR4410";
}  // namespace rez
