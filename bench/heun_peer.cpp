// The Heun run of vibheun2 in plain double, the peer of vibheun2 in the benchmarks: reads
// dan.txt, writes the same table and maxima to rez22.txt. Built twice: with fprintf, and
// (HEUN_PEER_TO_CHARS) with std::to_chars into a 64 KiB buffer written when full.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

#ifdef HEUN_PEER_TO_CHARS
// The table's text, 64 KiB at a time.
struct Output {
  std::FILE* file;
  char buffer[64 * 1024];
  // Bytes of buffer in use. It never passes the buffer's size, because text and field each flush
  // before they would overrun it.
  std::size_t used = 0;

  // Nothing calls this at destruction, so main must call it after the last text and before fclose,
  // or the tail of the table is lost.
  void flush() {
    std::fwrite(buffer, 1, used, file);
    used = 0;
  }
  // The string must be no longer than the buffer: a flush frees the whole buffer but cannot
  // enlarge it.
  void text(const char* s) {
    const std::size_t length = std::strlen(s);
    if (used + length > sizeof buffer) flush();
    std::memcpy(buffer + used, s, length);
    used += length;
  }
  // As "%*.3f": the value with 3 decimals, spaces in front up to the width.
  void field(double x, int width) {
    // 64 bytes cover one field: at most 48 characters of digits, or padding up to the width of 8
    // that main passes.
    if (used + 64 > sizeof buffer) flush();
    char digits[48];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, 3).ptr;
    const int length = static_cast<int>(end - digits);
    // For 9.8 and width 8, the digits "9.800" take 5 characters, so three spaces go first. A
    // longer number is written whole.
    for (int i = length; i < width; ++i) buffer[used++] = ' ';
    std::memcpy(buffer + used, digits, static_cast<std::size_t>(length));
    used += static_cast<std::size_t>(length);
  }
};
Output output;
#endif

struct Constants {
  double m1, m2, g, k1, k2, c, omega, Tmax, h;
};

// The sine force m1 * g acts while t is below Tmax / 2; from then on the spring and the damper act
// alone.
double accel1(double y1, double y2, double V1, double V2, double t, const Constants& s) {
  const double spring = -s.k1 * (y1 - y2) - (V1 - V2) * s.c;
  if (s.Tmax / 2 > t) return (spring + s.m1 * s.g * std::sin(s.omega * t)) / s.m1;
  return spring / s.m1;
}

// The coupling terms have the opposite sign to those in accel1, and k2 pulls y2 back towards zero.
double accel2(double y1, double y2, double V1, double V2, const Constants& s) {
  return ((y1 - y2) * s.k1 + (V1 - V2) * s.c - s.k2 * y2) / s.m2;
}

}  // namespace

int main() {
  std::FILE* in = std::fopen("dan.txt", "r");
  if (in == nullptr) return 2;
  double m1, m2, d1, d2, y1, y2, V1, V2;
  int n;
  // The count is tested first, so n is compared when it has surely been read. n >= 1 also keeps
  // the step Tmax / n defined.
  if (std::fscanf(in, "%lf %lf %lf %lf %lf %lf %lf %lf %d", &m1, &m2, &d1, &d2, &y1, &y2, &V1, &V2,
                  &n) != 9 ||
      n < 1) {
    return 106;
  }
  std::fclose(in);

  Constants s{};
  s.m1 = m1;
  s.m2 = m2;
  s.g = 9.8;
  // The weight m1 * g deflects this spring by d1: m1 = 2 and d1 = 0.1 give 2 * 9.8 / 0.1 = 196.
  // omega needs both stiffnesses and c needs omega, so the order matters.
  s.k1 = m1 * s.g / d1;
  s.k2 = (m1 + m2) * s.g / d2;
  s.omega = std::sqrt((s.k1 + s.k2) / (m1 + m2));
  s.c = (m1 + m2) * 2 * s.g / ((d1 + d2) * s.omega);
  const double T1 = std::sqrt(m1 / s.k1) * 6.28, T2 = std::sqrt(m2 / s.k2) * 6.28;
  s.Tmax = 3 * (T1 > T2 ? T1 : T2);
  s.h = s.Tmax / n;

  struct Row {
    double t, y1, y2, V1, V2;
  };
  // The loop below runs to i = n and stores row i + 1, so the last index is n + 1.
  std::vector<Row> rows(static_cast<std::size_t>(n) + 2);
  rows[0] = {0, y1, y2, V1, V2};

  // Binary mode keeps each "\r\n" as written; text mode on Windows would add a second "\r".
  std::FILE* out = std::fopen("rez22.txt", "wb");
  if (out == nullptr) return 5;
#ifdef HEUN_PEER_TO_CHARS
  output.file = out;
  output.text("  t       y1      y2      V1      V2\r\n");
#else
  std::fprintf(out, "  t       y1      y2      V1      V2\r\n");
#endif
  const double h = s.h;
  for (int i = 0; i <= n; ++i) {
    const Row& r = rows[i];
    const double a1 = accel1(r.y1, r.y2, r.V1, r.V2, r.t, s);
    const double a2 = accel2(r.y1, r.y2, r.V1, r.V2, s);
    const double tp = r.t + h;
    // The second slope is taken at the end of a full Euler step, from the state at t alone.
    const double a1p =
        accel1(h * r.V1 + r.y1, h * r.V2 + r.y2, a1 * h + r.V1, a2 * h + r.V2, tp, s);
    const double a2p = accel2(h * r.V1 + r.y1, h * r.V2 + r.y2, a1 * h + r.V1, a2 * h + r.V2, s);
    // Each value moves by the mean of its two slopes. With V1 = 1, a1 = 2 and h = 0.1, y1 grows by
    // (1 + 1 + 0.2) * 0.1 / 2 = 0.11.
    rows[i + 1] = {tp, ((r.V1 + r.V1 + a1 * h) * h) / 2 + r.y1,
                   ((r.V2 + r.V2 + a2 * h) * h) / 2 + r.y2, ((a1 + a1p) * h) / 2 + r.V1,
                   ((a2 + a2p) * h) / 2 + r.V2};
#ifdef HEUN_PEER_TO_CHARS
    output.field(r.t, 3);
    for (double x : {r.y1, r.y2, r.V1, r.V2}) output.field(x, 8);
    output.text("\r\n");
#else
    std::fprintf(out, "%3.3f%8.3f%8.3f%8.3f%8.3f\r\n", r.t, r.y1, r.y2, r.V1, r.V2);
#endif
  }

  double max[4] = {std::fabs(rows[0].y1), std::fabs(rows[0].y2), std::fabs(rows[0].V1),
                   std::fabs(rows[0].V2)};
  for (int i = 1; i < n; ++i) {
    const double a[4] = {std::fabs(rows[i].y1), std::fabs(rows[i].y2), std::fabs(rows[i].V1),
                         std::fabs(rows[i].V2)};
    for (int k = 0; k < 4; ++k) {
      if (a[k] > max[k]) max[k] = a[k];
    }
  }
#ifdef HEUN_PEER_TO_CHARS
  output.text("\r\n   maxy1   maxy2   maxV1   maxV2  \r\n");
  for (double x : max) output.field(x, 8);
  output.text("\r\n");
  output.flush();
#else
  std::fprintf(out, "\r\n   maxy1   maxy2   maxV1   maxV2  \r\n%8.3f%8.3f%8.3f%8.3f\r\n", max[0],
               max[1], max[2], max[3]);
#endif
  // fclose writes what stdio still holds, so a failure at that point gives exit code 101.
  return std::fclose(out) == 0 ? 0 : 101;
}
