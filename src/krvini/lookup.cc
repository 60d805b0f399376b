#include <cstring>

#include "krvini_store.h"

// Copies the trimmed value of key in section group into buffer.
int16_t GetConfigString(const char *group, const char *key, char *buffer,
                        uint16_t size) {
  ConfigGroup *in = KRVConfigFindGroup(group);
  if (!in) return kKrvNoGroup;
  ConfigItem *item = KRVConfigFindItem(in, key);
  if (!item) return kKrvNoKey;
  if (!item->value) return kKrvNoValue;
  // The length is judged on the value as stored: spaces that stood before
  // its line end still count, although the trim below removes them.
  if (strlen(item->value) >= size) return kKrvTooLong;
  memset(buffer, 0, size);
  memcpy(buffer, item->value, strlen(item->value));
  KRVConfigAllTrim(buffer);
  return kKrvOk;
}

// Copies the key of the index-th item of section group into buffer.
int16_t GetConfigKeyName(const char *group, uint16_t index, char *buffer, uint16_t size) {
  ConfigGroup *in = KRVConfigFindGroup(group);
  if (!in) return kKrvNoGroup;
  ConfigItem *item = in->first_item;
  for (uint16_t i = 0; item && i < index; ++i) item = item->next;
  if (!item) return kKrvNoKey;
  if (strlen(item->key) >= size) return kKrvTooLong;
  memcpy(buffer, item->key, strlen(item->key) + 1);
  return kKrvOk;
}

// Tells whether c is white space as the C library's decimal reading sees it.
static bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads text as a decimal integer: leading white space, an optional sign,
// then digits up to the first other character; no digits give 0. A number
// too large for 32 bits keeps its low 32 bits.
static int32_t decimal_value(const char *text) {
  while (is_white(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Reads the value of key in section group as a number or a flag word.
int16_t GetConfigLong(const char *group, const char *key, int32_t *result) {
  char text[kKrvNumberSize];
  int16_t status = GetConfigString(group, key, text, kKrvNumberSize);
  if (status == kKrvTooLong) return kKrvNotNumber;
  if (status != kKrvOk) return status;
  *result = decimal_value(text);
  if (*result != 0 || text[0] == '0') return kKrvOk;
  if (text[0] == 'T' || text[0] == 't') {
    *result = 1;
    return kKrvOk;
  }
  if (text[0] == 'F' || text[0] == 'f') return kKrvOk;
  return kKrvNotNumber;
}
