#include "listgen.h"

#include <cstdio>
#include <cstring>

namespace {

// Syllables of invented names; no real person, place or system is meant.
const char *const kSyllables[] = {
    "ar", "bel", "cor", "dan", "el",  "fen", "gar", "hol", "is",  "jor", "kel",
    "lin", "mar", "nor", "ost", "pel", "quin", "ros", "sal", "tor", "ul", "ven",
    "wick", "yar", "zel", "bri", "cal", "dor", "mer", "thal"};
const char *const kWords[] = {
    "Harbour", "Lantern", "Copper", "Kettle", "Station", "Point",  "Mill",
    "Bridge",  "Garden",  "Tower",  "Valley", "Signal",  "Beacon", "Archive",
    "Outpost", "Crossing", "Relay", "Shore",  "Orchard", "Forge",  "Meadow",
    "Junction", "Lighthouse", "Workshop", "Library", "Circuit", "Hollow"};
const char *const kRegionCodes[] = {"BN", "QX", "TW", "ZR", "KV", "LM", "PD", "WS"};
const int kSpeeds[] = {300, 2400, 9600, 9600, 14400, 28800, 33600, 33600};

// The flags a node may carry, in the order a list writes them.
const char *const kFlags[] = {"CM", "XA", "XX", "MO", "LO", "V32B", "V34",
                              "V42B", "V90C", "X75", "IBN", "IFC", "ITN", "IVM"};
// Percent chance of each flag above.
const int kFlagOdds[] = {60, 55, 20, 5, 10, 15, 40, 30, 10, 3, 45, 15, 20, 5};

template <typename T, size_t N>
constexpr uint32_t count_of(T (&)[N]) {
  return static_cast<uint32_t>(N);
}

// A random element of a table.
template <typename T, size_t N>
const T &pick(Rng *r, T (&table)[N]) {
  return table[rng_below(r, static_cast<uint32_t>(N))];
}

// Tells whether an event of percent chance happens.
bool chance(Rng *r, int percent) { return static_cast<int>(rng_below(r, 100)) < percent; }

// Appends a capitalised word of two or three syllables.
void append_made_word(Rng *r, std::string *out) {
  size_t start = out->size();
  int syllables = 2 + static_cast<int>(rng_below(r, 2));
  for (int i = 0; i < syllables; ++i) *out += pick(r, kSyllables);
  (*out)[start] = static_cast<char>((*out)[start] - 'a' + 'A');
}

// A system name such as "Copper_Kettle_BBS".
void make_name(Rng *r, std::string *out) {
  out->clear();
  if (chance(r, 30)) {
    append_made_word(r, out);
  } else {
    *out += pick(r, kWords);
  }
  *out += '_';
  *out += pick(r, kWords);
  if (chance(r, 20)) *out += "_BBS";
}

// A place such as "Marrowick_TW".
void make_place(Rng *r, std::string *out) {
  out->clear();
  append_made_word(r, out);
  *out += '_';
  *out += pick(r, kRegionCodes);
}

// A sysop such as "Fenna_Dallowby".
void make_sysop(Rng *r, std::string *out) {
  out->clear();
  append_made_word(r, out);
  *out += '_';
  append_made_word(r, out);
}

// A phone number such as "1-555-555-1234", or "-Unpublished-".
void make_phone(Rng *r, bool unpublished, std::string *out) {
  if (unpublished) {
    *out = "-Unpublished-";
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%u-%u-555-%04u", 1 + rng_below(r, 98),
                100 + rng_below(r, 900), rng_below(r, 10000));
  *out = text;
}

// Flags such as "CM,XA,V34,IBN,INA:copper.example".
void make_flags(Rng *r, const std::string &name, std::string *out) {
  out->clear();
  for (uint32_t i = 0; i < count_of(kFlags); ++i) {
    if (!chance(r, kFlagOdds[i])) continue;
    if (!out->empty()) *out += ',';
    *out += kFlags[i];
  }
  if (chance(r, 35)) {
    if (!out->empty()) *out += ',';
    *out += "INA:";
    for (char c : name) {
      if (c == '_') break;
      *out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    *out += ".example";
  }
  if (out->empty()) *out = "XA";
}

// Fills rec as an entry of kind keyword and number.
void make_record(Rng *r, const char *keyword, int number, NodeRecord *rec) {
  rec->keyword = keyword;
  rec->number = number;
  make_name(r, &rec->name);
  make_place(r, &rec->place);
  make_sysop(r, &rec->sysop);
  make_phone(r, keyword[0] == 'P' || chance(r, 25), &rec->phone);
  rec->speed = pick(r, kSpeeds);
  make_flags(r, rec->name, &rec->flags);
}

// The keyword of a plain node: mostly none, sometimes private or held.
const char *node_keyword(Rng *r) {
  uint32_t roll = rng_below(r, 100);
  if (roll < 6) return "Pvt";
  if (roll < 9) return "Hold";
  if (roll < 11) return "Down";
  return "";
}

// The state of one body being generated.
struct Body {
  Rng rng;
  const BodySink *sink;
  NodeRecord rec;
};

// Tells whether the body is complete.
bool full(Body *b) { return b->sink->full(b->sink->ctx); }

// Sends a comment line.
void comment(Body *b, const std::string &line) { b->sink->comment(b->sink->ctx, line); }

// Makes and sends one entry.
void entry(Body *b, const char *keyword, int number) {
  make_record(&b->rng, keyword, number, &b->rec);
  b->sink->record(b->sink->ctx, b->rec);
}

// Sends count plain nodes numbered from first on, with free numbers
// between them for nodes that join later.
void nodes(Body *b, int first, int count) {
  int number = first;
  for (int i = 0; i < count && !full(b); ++i) {
    entry(b, node_keyword(&b->rng), number);
    number += 2 + static_cast<int>(rng_below(&b->rng, 2));
  }
}

// One net: its host line, nodes of its own, then hubs with their nodes.
void net(Body *b, int number) {
  comment(b, ";");
  entry(b, "Host", number);
  nodes(b, 1, 1 + static_cast<int>(rng_below(&b->rng, 6)));
  int hubs = 1 + static_cast<int>(rng_below(&b->rng, 6));
  for (int h = 1; h <= hubs && !full(b); ++h) {
    entry(b, "Hub", h * 100);
    nodes(b, h * 100 + 1, 5 + static_cast<int>(rng_below(&b->rng, 26)));
  }
}

// One region with its nets.
void region(Body *b, int number) {
  comment(b, ";");
  entry(b, "Region", number);
  nodes(b, 1, static_cast<int>(rng_below(&b->rng, 4)));
  int nets = 3 + static_cast<int>(rng_below(&b->rng, 13));
  for (int n = 1; n <= nets && !full(b); ++n) net(b, number * 100 + n);
}

// One zone with its regions.
void zone(Body *b, int number) {
  comment(b, ";");
  comment(b, ";S Zone " + std::to_string(number) + " of Benchnet");
  comment(b, ";");
  entry(b, "Zone", number);
  nodes(b, 1, 2 + static_cast<int>(rng_below(&b->rng, 4)));
  int regions = 3 + static_cast<int>(rng_below(&b->rng, 10));
  for (int g = 0; g < regions && !full(b); ++g) region(b, number * 10 + g);
}

}  // namespace

// splitmix64: one add and three mixing steps per number.
uint64_t rng_next(Rng *r) {
  uint64_t z = (r->state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Scales 32 random bits to [0, n).
uint32_t rng_below(Rng *r, uint32_t n) {
  return static_cast<uint32_t>(((rng_next(r) >> 32) * n) >> 32);
}

// The fields joined by commas.
void format_record(const NodeRecord &rec, std::string *out) {
  out->clear();
  *out += rec.keyword;
  *out += ',';
  *out += std::to_string(rec.number);
  *out += ',';
  *out += rec.name;
  *out += ',';
  *out += rec.place;
  *out += ',';
  *out += rec.sysop;
  *out += ',';
  *out += rec.phone;
  *out += ',';
  *out += std::to_string(rec.speed);
  *out += ',';
  *out += rec.flags;
}

// One of the changes a week brings to an entry.
void change_record(Rng *r, NodeRecord *rec) {
  switch (rng_below(r, 5)) {
    case 0:
      make_flags(r, rec->name, &rec->flags);
      break;
    case 1:
      make_phone(r, rec->keyword[0] == 'P', &rec->phone);
      break;
    case 2:
      make_sysop(r, &rec->sysop);
      break;
    case 3:
      if (rec->keyword[0] == '\0') {
        rec->keyword = chance(r, 50) ? "Hold" : "Down";
      } else if (std::strcmp(rec->keyword, "Hold") == 0 ||
                 std::strcmp(rec->keyword, "Down") == 0) {
        rec->keyword = "";
      } else {
        rec->speed = pick(r, kSpeeds);
      }
      break;
    default:
      make_name(r, &rec->name);
      break;
  }
}

// A plain node that joins a net.
void new_node(Rng *r, int number, NodeRecord *rec) { make_record(r, "", number, rec); }

// The preamble, then zones until the sink is full.
void generate_body(uint64_t seed, const BodySink &sink) {
  Body b{Rng{seed}, &sink, NodeRecord{}};
  static const char *const kPreamble[] = {
      ";A",
      ";A Benchnet: a made-up network whose lists exercise the weekly update",
      ";A",
      ";S Every name, place and number in this list is invented by a generator.",
      ";S",
      ";A Entries follow the usual order: zone, its regions, their nets, hubs and nodes.",
      ";A"};
  for (const char *line : kPreamble) comment(&b, line);
  for (int z = 1; !full(&b); ++z) zone(&b, z);
}
