#include "seed/seed_value_solver.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/random.h"
#include "recruit/roster_phases.h"

namespace ostravale {
namespace {

// A raw value is bits 16 to 30 of the state after its draw, and no bit of the state reaches a
// lower one: the draws see the state modulo 2^31.
constexpr int kRawShift = 16;
constexpr std::int64_t kStateSpan = std::int64_t{1} << 31;
constexpr std::uint32_t kUnseenBit = 0x80000000u;
constexpr std::int64_t kLowBits = (std::int64_t{1} << kRawShift) - 1;
constexpr double kRawValues = kRawMax + 1;

// A draw that the solve asks of the state: the raw values it may take, draws after the first.
struct Constraint {
  std::uint32_t draw;
  RawRange raws;
};

// Draws whose raw values cover more than this are left to the replay: they tell little of the
// state (the draw that decides on a secondary covers two fifths of them or more).
constexpr std::int32_t kWidestConstraint = (kRawMax + 1) / 4;
// A way of drawing the first entries is solved once its draws leave about 2^(31 - kEnoughBits)
// states, each then replayed; more draws would cost more ways and larger lattices.
constexpr double kEnoughBits = 29;
constexpr std::size_t kMostConstraints = 14;

double bitsOf(RawRange raws) { return std::log2(kRawValues / (raws.hi - raws.lo + 1)); }

// The states after the first draw that meet every constraint are the points of a box in the
// lattice of the vectors (s, a_1 s, ..., a_n s) + 2^31 Z^n, a_k being the multiplier of the jump
// to the draw of constraint k. A reduced basis of the lattice, each coordinate scaled by the width
// of its box, lets the points of the ball around the box be listed in some hundred steps; the
// points in the box are among them. A lattice grows an entry's constraints at a time from a
// reduced one, which keeps each reduction short.
class BoxLattice {
 public:
  // The lattice of the first draw alone: every state.
  explicit BoxLattice(RawRange firstDraw) {
    add({0, firstDraw});
    basis_[0][0] = 1;
  }

  std::size_t size() const { return n_; }

  // The lattice with one more constraint; reduce() before listing it or adding to it again.
  void add(Constraint constraint) {
    const std::size_t k = n_++;
    const LcgJump jump = lcgJump(constraint.draw);
    const std::int64_t increment = jump.increment % kStateSpan;
    low_[k] = (std::int64_t{constraint.raws.lo} << kRawShift) - increment;
    high_[k] = (std::int64_t{constraint.raws.hi} << kRawShift) + kLowBits - increment;
    scale_[k] = 1.0 / static_cast<double>(high_[k] - low_[k] + 1);
    if (k == 0) return;
    // Each row's state s is its first coordinate: the new one is a_k s, nearest to 0 modulo 2^31.
    const std::int64_t multiplier = jump.multiplier % kStateSpan;
    for (std::size_t i = 0; i < k; ++i) {
      const std::int64_t state = ((basis_[i][0] % kStateSpan) + kStateSpan) % kStateSpan;
      std::int64_t coordinate = state * multiplier % kStateSpan;
      if (coordinate >= kStateSpan / 2) coordinate -= kStateSpan;
      basis_[i][k] = coordinate;
    }
    basis_[k] = {};
    basis_[k][k] = kStateSpan;
  }

  // LLL: the integer rows change only by unimodular steps, so they span the same lattice
  // whatever the doubles round to, and the listing, which works the Gram-Schmidt data out anew,
  // finds every point of the box in any basis; the steps are bounded in case rounding keeps two
  // rows trading places.
  void reduce() {
    constexpr double kLovasz = 0.99;
    constexpr int kMostSteps = 20000;
    orthogonalize();
    std::size_t k = 1;
    for (int step = 0; k < n_ && step < kMostSteps; ++step) {
      takeOff(k, k - 1);
      if (norm_[k] < (kLovasz - mu_[k][k - 1] * mu_[k][k - 1]) * norm_[k - 1]) {
        exchange(k);
        k = std::max<std::size_t>(k - 1, 1);
      } else {
        for (std::size_t l = k - 1; l-- > 0;) takeOff(k, l);
        ++k;
      }
    }
  }

  // Calls found with the first coordinate of every point of the box: the state after the first
  // draw, modulo 2^31.
  template <typename Found>
  void listBox(Found&& found) {
    orthogonalize();
    // The centre of the box, in the basis's orthogonal coordinates, and the square of the
    // distance from it to a corner, with room for the rounding of the doubles.
    std::array<double, kMostConstraints> centre{};
    double radius = 1e-6;
    for (std::size_t k = 0; k < n_; ++k) {
      centre[k] = 0.5 * static_cast<double>(low_[k] + high_[k]) * scale_[k];
      const double half = 0.5 * static_cast<double>(high_[k] - low_[k]) * scale_[k];
      radius += half * half;
      half_[k] = half;
    }
    radius_ = radius;
    offset_[n_] = {};
    for (std::size_t i = 0; i < n_; ++i) {
      double dot = 0;
      for (std::size_t k = 0; k < n_; ++k) dot += centre[k] * star_[i][k];
      target_[i] = dot / norm_[i];
    }
    sum_[n_] = {};
    times_ = 0;
    visit(n_ - 1, radius, found);
  }

 private:
  using Row = std::array<std::int64_t, kMostConstraints>;
  using Real = std::array<double, kMostConstraints>;

  // The Gram-Schmidt vectors, coefficients and squared lengths of every row.
  void orthogonalize() {
    for (std::size_t i = 0; i < n_; ++i) {
      Real& star = star_[i];
      for (std::size_t k = 0; k < n_; ++k) star[k] = static_cast<double>(basis_[i][k]) * scale_[k];
      const Real row = star;
      for (std::size_t j = 0; j < i; ++j) {
        double dot = 0;
        for (std::size_t k = 0; k < n_; ++k) dot += row[k] * star_[j][k];
        mu_[i][j] = dot / norm_[j];
        for (std::size_t k = 0; k < n_; ++k) star[k] -= mu_[i][j] * star_[j][k];
      }
      norm_[i] = 0;
      for (std::size_t k = 0; k < n_; ++k) norm_[i] += star[k] * star[k];
    }
  }

  // Takes row l off row k as often as their coefficient rounds to; row k's Gram-Schmidt vector
  // stays as it was.
  void takeOff(std::size_t k, std::size_t l) {
    const double q = std::nearbyint(mu_[k][l]);
    if (q == 0) return;
    const auto times = static_cast<std::int64_t>(q);
    for (std::size_t c = 0; c < n_; ++c) basis_[k][c] -= times * basis_[l][c];
    for (std::size_t j = 0; j < l; ++j) mu_[k][j] -= q * mu_[l][j];
    mu_[k][l] -= q;
  }

  // Exchanges rows k - 1 and k, the Gram-Schmidt data updated in place.
  void exchange(std::size_t k) {
    std::swap(basis_[k], basis_[k - 1]);
    for (std::size_t j = 0; j + 1 < k; ++j) std::swap(mu_[k][j], mu_[k - 1][j]);
    const double m = mu_[k][k - 1];
    const double norm = norm_[k] + m * m * norm_[k - 1];
    mu_[k][k - 1] = m * norm_[k - 1] / norm;
    norm_[k] = norm_[k - 1] * norm_[k] / norm;
    norm_[k - 1] = norm;
    for (std::size_t i = k + 1; i < n_; ++i) {
      const double t = mu_[i][k];
      mu_[i][k] = mu_[i][k - 1] - m * t;
      mu_[i][k - 1] = t + mu_[k][k - 1] * mu_[i][k];
    }
  }

  // Every combination of rows level and above within the ball, the rows above fixed. The rows
  // chosen fix the part d of a point's offset from the centre that lies along their Gram-Schmidt
  // vectors, the rest being at right angles to it, so the offset's dot product with d is |d|^2;
  // in the box that product is at most the sum of |d_k| times the half width of coordinate k.
  // That cuts off most of the ball at every level, far more than the ball's own bound.
  template <typename Found>
  void visit(std::size_t level, double room, Found& found) {
    double centre = target_[level];
    for (std::size_t i = level + 1; i < n_; ++i) centre -= mu_[i][level] * chosen_[i];
    const double reach = std::sqrt(std::max(room, 0.0) / norm_[level]);
    const std::int64_t last = floorOf(centre + reach);
    for (std::int64_t times = -floorOf(reach - centre); times <= last; ++times) {
      if (level == 0) {
        foundIfInBox(times, found);
        continue;
      }
      const auto u = static_cast<double>(times);
      const double along = u - centre;
      const double left = room - along * along * norm_[level];
      Real& offset = offset_[level];
      double reachOfBox = 1e-6;
      for (std::size_t k = 0; k < n_; ++k) {
        offset[k] = offset_[level + 1][k] + along * star_[level][k];
        reachOfBox += std::abs(offset[k]) * half_[k];
      }
      if (radius_ - left > reachOfBox) continue;
      chosen_[level] = u;
      if (level > 1) {
        for (std::size_t k = 0; k < n_; ++k)
          sum_[level][k] = sum_[level + 1][k] + times * basis_[level][k];
      } else {
        times_ = times;
      }
      visit(level - 1, left, found);
    }
  }

  // The point of the rows chosen and times the first, when it lies in the box; most lie outside
  // it already in their first coordinates.
  template <typename Found>
  void foundIfInBox(std::int64_t times, Found& found) const {
    const Row& above = sum_[2];
    for (std::size_t k = 0; k < n_; ++k) {
      const std::int64_t coordinate = above[k] + times_ * basis_[1][k] + times * basis_[0][k];
      if (coordinate < low_[k] || coordinate > high_[k]) return;
    }
    found(above[0] + times_ * basis_[1][0] + times * basis_[0][0]);
  }

  // The floor of a value far inside the range of std::int64_t, without a call to the library.
  static std::int64_t floorOf(double value) {
    const auto truncated = static_cast<std::int64_t>(value);
    return static_cast<double>(truncated) > value ? truncated - 1 : truncated;
  }

  std::size_t n_ = 0;
  std::array<Row, kMostConstraints> basis_{};
  Row low_{};
  Row high_{};
  Real scale_{};
  Real half_{};      // of each coordinate's box, scaled
  double radius_{};  // squared, of the ball around the box
  std::array<Real, kMostConstraints> star_{};
  std::array<Real, kMostConstraints> mu_{};
  Real norm_{};
  Real target_{};
  Real chosen_{};
  std::int64_t times_ = 0;  // of row 1
  std::array<Row, kMostConstraints + 1> sum_{};
  // The part of the offset from the centre that the rows from each level on fix, scaled.
  std::array<Real, kMostConstraints + 1> offset_{};
};

// The states after the roster shuffle (bit 31 clear) whose draws write one code pair table.
class TableSolve {
 public:
  explicit TableSolve(std::span<const std::uint8_t> table) {
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
      pairs_[i] = {table[2 * i], table[2 * i + 1]};
      ways_[i] = drawsGiving(pairs_[i]);
    }
  }

  std::vector<std::uint32_t> states() {
    for (const CodePairDraws& way : ways_[0]) {
      BoxLattice lattice(way.raws[0]);
      visitRest(way, 1, lattice, bitsOf(way.raws[0]));
    }
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    return found_;
  }

 private:
  // The draws of way from its draw first on added to lattice, that of entries up to entry, then the
  // entries after it, the constraints so far telling bits of the state.
  void visitRest(const CodePairDraws& way, std::size_t first, BoxLattice& lattice, double bits) {
    for (std::size_t i = first; i < way.count; ++i) {
      const RawRange raws = way.raws[i];
      if (raws.hi - raws.lo >= kWidestConstraint || lattice.size() == kMostConstraints) continue;
      lattice.add({draw_ + static_cast<std::uint32_t>(i), raws});
      bits += bitsOf(raws);
    }
    lattice.reduce();
    draw_ += static_cast<std::uint32_t>(way.count);
    ++entry_;
    if (bits >= kEnoughBits || lattice.size() == kMostConstraints || entry_ == pairs_.size()) {
      lattice.listBox([this](std::int64_t afterFirstDraw) {
        const std::uint32_t state =
            lcgJumpBack(1)(static_cast<std::uint32_t>(afterFirstDraw)) & ~kUnseenBit;
        if (replays(state)) found_.push_back(state);
      });
    } else {
      for (const CodePairDraws& next : ways_[entry_]) {
        BoxLattice grown = lattice;
        visitRest(next, 0, grown, bits);
      }
    }
    --entry_;
    draw_ -= static_cast<std::uint32_t>(way.count);
  }

  bool replays(std::uint32_t state) const {
    LcgRandom random(state);
    return std::all_of(pairs_.begin(), pairs_.end(),
                       [&](CodePair pair) { return drawCodePair(random) == pair; });
  }

  std::array<CodePair, kCodePairCount> pairs_{};
  std::array<std::vector<CodePairDraws>, kCodePairCount> ways_;
  std::size_t entry_ = 0;   // the entry whose way is being added
  std::uint32_t draw_ = 0;  // its first draw
  std::vector<std::uint32_t> found_;
};

}  // namespace

std::vector<std::uint32_t> seedValuesWritingCodePairs(std::span<const std::uint8_t> table) {
  std::vector<std::uint32_t> values;
  if (table.size() != kCodePairTableBytes) return values;
  for (const std::uint32_t state : TableSolve(table).states()) {
    const std::uint32_t value = lcgJumpBack(kRosterDraws)(state);
    values.push_back(value);
    values.push_back(value ^ kUnseenBit);
  }
  std::sort(values.begin(), values.end());
  return values;
}

std::vector<std::uint32_t> seedValuesWritingX013(std::span<const std::uint8_t> x013) {
  const auto offset = static_cast<std::size_t>(kCodePairTableOffset);
  if (x013.size() < offset + kCodePairTableBytes) return {};
  return seedValuesWritingCodePairs(x013.subspan(offset, kCodePairTableBytes));
}

}  // namespace ostravale
