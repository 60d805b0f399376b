#include "weekly.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "crc16.h"
#include "listgen.h"
#include "nlnames.h"
#include "nodelist_fixture.h"

namespace {

// Bytes gathered before they go to the CRC and the file.
constexpr size_t kChunk = size_t{1} << 20;

// One file being made: its bytes are counted and put through the CRC in
// chunks; they are written only when there is a file.
struct Output {
  FILE *file;
  std::string pending;
  uint64_t bytes;
  uint16_t crc;
  bool failed;
};

// Sends the gathered bytes on.
void flush(Output *out) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(out->pending.data());
  out->crc = crc16_update(out->crc, p, out->pending.size());
  if (out->file != nullptr &&
      std::fwrite(out->pending.data(), 1, out->pending.size(), out->file) !=
          out->pending.size())
    out->failed = true;
  out->pending.clear();
}

// Adds raw bytes.
void put(Output *out, const std::string &bytes) {
  out->pending += bytes;
  out->bytes += bytes.size();
  if (out->pending.size() >= kChunk) flush(out);
}

// Adds one line and its CR LF.
void put_line(Output *out, const std::string &line) {
  out->pending += line;
  out->pending += "\r\n";
  out->bytes += line.size() + 2;
  if (out->pending.size() >= kChunk) flush(out);
}

// The edit script being written: runs of copied and dropped lines, and
// the added lines of the current change, merged into as few commands as
// a diff maker would write ("D" before "A" within one change).
struct Script {
  Output *out;
  long copy;
  long dropped;
  long added;
  std::string added_text;
  long commands;
};

// Writes one command line.
void command(Script *s, char letter, long count) {
  put_line(s->out, letter + std::to_string(count));
  s->commands++;
}

// Writes the pending copy run.
void flush_copy(Script *s) {
  if (s->copy > 0) command(s, 'C', s->copy);
  s->copy = 0;
}

// Writes the pending change: its deletions, then its additions.
void flush_change(Script *s) {
  if (s->dropped > 0) command(s, 'D', s->dropped);
  if (s->added > 0) {
    command(s, 'A', s->added);
    put(s->out, s->added_text);
  }
  s->dropped = 0;
  s->added = 0;
  s->added_text.clear();
}

// One old line that stays.
void keep(Script *s) {
  flush_change(s);
  s->copy++;
}

// One old line left out.
void drop(Script *s) {
  flush_copy(s);
  s->dropped++;
}

// One new line.
void add(Script *s, const std::string &line) {
  flush_copy(s);
  s->added++;
  s->added_text += line;
  s->added_text += "\r\n";
}

// One week being generated: both bodies and the script between them.
struct Week {
  uint64_t body_target;
  int percent;
  Rng rng;
  Output old_body;
  Output new_body;
  Output diff;
  Script script;
  WeekStats stats;
  std::string line;
  NodeRecord other;
};

// Tells whether rec is a plain node, which may leave a net or be followed
// by a new one (its number + 1 is always free).
bool plain_node(const NodeRecord &rec) {
  return std::strcmp(rec.keyword, "Zone") != 0 && std::strcmp(rec.keyword, "Region") != 0 &&
         std::strcmp(rec.keyword, "Host") != 0 && std::strcmp(rec.keyword, "Hub") != 0;
}

// A comment line: the same in both weeks.
void on_comment(void *ctx, const std::string &line) {
  Week *w = static_cast<Week *>(ctx);
  put_line(&w->old_body, line);
  put_line(&w->new_body, line);
  w->stats.old_lines++;
  keep(&w->script);
}

// An entry: kept, changed or deleted, and perhaps followed by a new node.
void on_record(void *ctx, const NodeRecord &rec) {
  Week *w = static_cast<Week *>(ctx);
  format_record(rec, &w->line);
  put_line(&w->old_body, w->line);
  w->stats.old_lines++;
  // Of the entries touched, four in six change, one leaves, one is joined.
  uint32_t roll = rng_below(&w->rng, 600);
  uint32_t touched = static_cast<uint32_t>(w->percent);
  if (roll < 4 * touched) {
    w->other = rec;
    change_record(&w->rng, &w->other);
    format_record(w->other, &w->line);
    put_line(&w->new_body, w->line);
    drop(&w->script);
    add(&w->script, w->line);
    w->stats.changed++;
  } else if (roll < 5 * touched && plain_node(rec)) {
    drop(&w->script);
    w->stats.deleted++;
  } else {
    put_line(&w->new_body, w->line);
    keep(&w->script);
  }
  if (plain_node(rec) && roll >= 5 * touched && roll < 6 * touched) {
    new_node(&w->rng, rec.number + 1, &w->other);
    format_record(w->other, &w->line);
    put_line(&w->new_body, w->line);
    add(&w->script, w->line);
    w->stats.added++;
  }
}

// Tells whether the old body has reached its size.
bool on_full(void *ctx) {
  Week *w = static_cast<Week *>(ctx);
  return w->old_body.bytes >= w->body_target;
}

// Generates both bodies and the script once; the files are written only
// where the outputs have one. The script starts by replacing the header.
void run_week(const WeekPlan &plan, const std::string &old_header,
              const std::string &new_header, Week *w) {
  w->body_target = plan.list_bytes;
  w->percent = plan.percent;
  w->rng = Rng{plan.seed ^ 0x5DEECE66DULL};
  w->script.out = &w->diff;
  put(&w->old_body, old_header);
  put(&w->diff, old_header);
  put(&w->new_body, new_header);
  // The header lines are not part of the checked bodies, nor of the size
  // to reach, which must not depend on the digits of a CRC.
  flush(&w->old_body);
  flush(&w->new_body);
  w->old_body.crc = 0;
  w->new_body.crc = 0;
  w->old_body.bytes = 0;
  w->new_body.bytes = 0;
  drop(&w->script);
  add(&w->script, new_header.substr(0, new_header.size() - 2));
  BodySink sink{on_comment, on_record, on_full, w};
  generate_body(plan.seed, sink);
  flush_copy(&w->script);
  flush_change(&w->script);
  flush(&w->old_body);
  flush(&w->new_body);
  flush(&w->diff);
}

// Opens path for writing, or gives null for no path.
FILE *open_output(const char *path, bool *failed) {
  if (path == nullptr) return nullptr;
  FILE *f = std::fopen(path, "wb");
  if (f == nullptr) *failed = true;
  return f;
}

// Closes f, noting a failed write.
void close_output(FILE *f, bool *failed) {
  if (f != nullptr && std::fclose(f) != 0) *failed = true;
}

}  // namespace

// A first pass finds the CRCs both headers carry, the second writes the
// files with them; both passes generate the very same lines.
bool write_week(const WeekPlan &plan, const char *old_path, const char *diff_path,
                const char *new_path, WeekStats *stats) {
  int16_t new_day = plan.day;
  int16_t new_year = plan.year;
  AddDay(new_year, new_day, 7);

  Week count{};
  run_week(plan, nodelist_header(plan.day, plan.year, 0),
           nodelist_header(new_day, new_year, 0), &count);
  std::string old_header = nodelist_header(plan.day, plan.year, count.old_body.crc);
  std::string new_header = nodelist_header(new_day, new_year, count.new_body.crc);

  bool failed = false;
  Week w{};
  w.old_body.file = open_output(old_path, &failed);
  if (diff_path != nullptr) {
    w.diff.file = open_output(diff_path, &failed);
    w.new_body.file = open_output(new_path, &failed);
  }
  if (!failed) run_week(plan, old_header, new_header, &w);
  close_output(w.old_body.file, &failed);
  close_output(w.diff.file, &failed);
  close_output(w.new_body.file, &failed);
  failed = failed || w.old_body.failed || w.diff.failed || w.new_body.failed;

  *stats = w.stats;
  stats->old_bytes = old_header.size() + w.old_body.bytes;
  stats->new_bytes = new_header.size() + w.new_body.bytes;
  stats->diff_bytes = w.diff.bytes;
  stats->commands = w.script.commands;
  stats->new_day = new_day;
  stats->new_year = new_year;
  // Both passes must have made the same bodies, or a header would lie.
  return !failed && w.old_body.crc == count.old_body.crc &&
         w.new_body.crc == count.new_body.crc;
}
