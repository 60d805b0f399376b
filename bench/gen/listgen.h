// The body of a made-up node list, line by line, deterministic from a seed:
// zones, regions, nets with hubs and nodes, and the comment lines between
// them, in the shape real weekly lists have.
#pragma once

#include <cstdint>
#include <string>

// A small, fast generator of pseudo-random numbers (splitmix64).
struct Rng {
  uint64_t state;
};

// The next 64 random bits.
uint64_t rng_next(Rng *r);

// A random number in [0, n); n must be above 0.
uint32_t rng_below(Rng *r, uint32_t n);

// One entry of the list: a zone, region, host, hub or node line.
struct NodeRecord {
  const char *keyword;  // "Zone", "Region", "Host", "Hub", "Pvt", "Hold", "Down" or ""
  int number;
  std::string name;
  std::string place;
  std::string sysop;
  std::string phone;
  int speed;
  std::string flags;
};

// Writes the line of rec, without a line end, into *out (replacing it).
void format_record(const NodeRecord &rec, std::string *out);

// Gives rec a plausible weekly change: new flags, phone, sysop or status.
void change_record(Rng *r, NodeRecord *rec);

// Fills rec with a new plain node numbered number, as a net gains one.
void new_node(Rng *r, int number, NodeRecord *rec);

// Receives the lines of a list body in order.
struct BodySink {
  // A comment or other fixed line, without a line end.
  void (*comment)(void *ctx, const std::string &line);
  // An entry line; the sink may change or drop it.
  void (*record)(void *ctx, const NodeRecord &rec);
  // Tells whether the body is long enough, so generation stops.
  bool (*full)(void *ctx);
  void *ctx;
};

// Generates the lines that follow the header of a list until the sink is
// full: a short preamble of comments, then zone after zone.
void generate_body(uint64_t seed, const BodySink &sink);
