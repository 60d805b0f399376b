// Zip archives made byte by byte, for members that no archiver would
// write: names with "../" or an absolute path, or named as the files of
// the setup. Members are stored, not compressed; unzip reads them as any.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The CRC-32 of zip over bytes.
inline uint32_t zip_crc32(const std::string &bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends n little-endian bytes of value to out.
inline void put_le(std::string *out, uint32_t value, int n) {
  for (int i = 0; i < n; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// A zip archive holding each (name, bytes) member as stored, name as given.
inline std::string stored_zip(const std::vector<std::pair<std::string, std::string>> &members) {
  std::string zip;
  std::string directory;
  for (const auto &m : members) {
    uint32_t offset = static_cast<uint32_t>(zip.size());
    uint32_t crc = zip_crc32(m.second);
    uint32_t size = static_cast<uint32_t>(m.second.size());
    uint32_t name_size = static_cast<uint32_t>(m.first.size());
    put_le(&zip, 0x04034b50u, 4);
    put_le(&zip, 20, 2);  // version needed
    put_le(&zip, 0, 2);   // flags
    put_le(&zip, 0, 2);   // stored
    put_le(&zip, 0, 4);   // time and date
    put_le(&zip, crc, 4);
    put_le(&zip, size, 4);
    put_le(&zip, size, 4);
    put_le(&zip, name_size, 2);
    put_le(&zip, 0, 2);
    zip += m.first + m.second;
    put_le(&directory, 0x02014b50u, 4);
    put_le(&directory, 20, 2);  // made by
    put_le(&directory, 20, 2);  // version needed
    put_le(&directory, 0, 2);
    put_le(&directory, 0, 2);
    put_le(&directory, 0, 4);
    put_le(&directory, crc, 4);
    put_le(&directory, size, 4);
    put_le(&directory, size, 4);
    put_le(&directory, name_size, 2);
    put_le(&directory, 0, 2);  // extra
    put_le(&directory, 0, 2);  // comment
    put_le(&directory, 0, 2);  // disk
    put_le(&directory, 0, 2);  // internal attributes
    put_le(&directory, 0, 4);  // external attributes
    put_le(&directory, offset, 4);
    directory += m.first;
  }
  uint32_t directory_at = static_cast<uint32_t>(zip.size());
  zip += directory;
  put_le(&zip, 0x06054b50u, 4);
  put_le(&zip, 0, 2);
  put_le(&zip, 0, 2);
  put_le(&zip, static_cast<uint32_t>(members.size()), 2);
  put_le(&zip, static_cast<uint32_t>(members.size()), 2);
  put_le(&zip, static_cast<uint32_t>(directory.size()), 4);
  put_le(&zip, directory_at, 4);
  put_le(&zip, 0, 2);
  return zip;
}
