#include "geometry/TriangleBvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <type_traits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Nodes of up to this many triangles become leaves without weighing a split.
constexpr std::uint32_t kSmallLeaf = 2;
// Larger leaves are split even when the surface-area estimate disagrees.
constexpr std::uint32_t kLargestLeaf = 8;
// What visiting a node (two box tests) costs against one triangle test, for
// the surface-area estimate.
constexpr double kNodeCost = 1.0;
constexpr int kBins = 16;
// Beyond this depth nodes are halved by count, which bounds the depth (and the
// fixed traversal stack) for any input, however it clusters.
constexpr int kBalancedBelowDepth = 64;
// Each level pushes at most three entries (beside the roots of the trees).
constexpr int kStackSize = 3 * 128;
// Bounds the relative rounding of the few products and sums the triangle
// test adds up: at least gamma6 = 6u / (1 - 6u), u = 2^-53 (see the proof
// below).
constexpr double kRounding = 1e-15;
// Triangles are indexed in tiers by how ill-conditioned their test may be
// (edge lengths against the determinant bound, see Classify): each tier has
// its own tree, whose boxes are widened by a margin that grows with the
// tier's worst conditioning, so that a few ill-conditioned triangles do not
// widen the boxes of all the others. A mesh's faces all fall in the first
// tier (FaceEpsilon keeps the bound of a sliver within 1 / kSliverEpsilon of
// its edges' product); a fixed bound on large triangles (as the far-field
// solid's) fills the later ones. A triangle beyond the last limit is tested
// for every ray instead: the box of a needle can say nothing about where
// rounding puts its crossings. The last limit keeps the share of 4. below
// within kLargestRoundingShare for directions up to unit length.
constexpr double kConditioningLimits[] = {1e9, 1e10, 1e11, 5e11};
constexpr int kConditionings = int(sizeof kConditioningLimits / sizeof kConditioningLimits[0]);
// The margin also grows with the size of a tier's box: triangles that lie
// this close to the origin, against the farthest corner, get tiers of their
// own (the small triangles that a far-field solid's dim directions make
// around the origin, which every ray from the origin passes).
constexpr double kNearShares[] = {1.0 / 64, 1.0 / 4096};
constexpr int kReaches = 1 + int(sizeof kNearShares / sizeof kNearShares[0]);
constexpr int kTiers = kConditionings * kReaches;
// Beyond this the per-ray margin below no longer bounds the rounding: such a
// ray (an enormous direction, an origin astronomically far) tests every
// triangle.
constexpr double kLargestRoundingShare = 1e-3;

// Determinant bounds below this are treated as no bound: products near the
// subnormal range lose their relative precision.
constexpr double kSmallestBound = 1e-250;
// The fast path keeps every size the proof below meets (coordinates, edges,
// distances, the direction) within these, so that nothing in the test
// overflows and what underflow adds stays below the margin's last term.
constexpr double kLargestScale = 1e30;
constexpr double kSmallestDirection = 1e-100;

enum class Kind { NeverHit, Exposed, Indexed };

// Why widening every box by the per-ray margin in Farthest never loses a
// crossing the triangle test reports.
//
// Write u = 2^-53, gamma_n = nu / (1 - nu), |x| for the sum of the sizes of
// x, y and z (it bounds the length and every coordinate). For corners v0,
// v1, v2, bound eps > 0 and a ray O, D the test computes e1 = v1 - v0,
// e2 = v2 - v0, p = D x e2, d = e1.p, s = O - v0, q = s x e1 and
// u' = (s.p)/d, v' = (D.q)/d, t' = (e2.q)/d, every operation rounded, and
// reports a hit only when |d| >= eps, u' >= 0, v' >= 0, u' + v' <= 1. Let
// A = |e1|, B = |e2|, S = |s|, L = |D|, and sigma = gamma6 L A B / |d|.
//
// 1. Rounding. A rounded cross product is off its exact value by gamma2
//    times the sizes of its two products, a rounded dot product by gamma3
//    times the sizes of its terms. With the computed e1, e2, s taken as
//    exact inputs, d is within gamma6 L A B = sigma |d| of the exact triple
//    product det = e1.(D x e2), so det = d (1 + r) with |r| <= sigma; s.p
//    is within gamma6 S L B = sigma |d| S / A of the exact s.(D x e2), D.q
//    within sigma |d| S / B of D.(s x e1), and e2.q within sigma |d| S / L
//    of e2.(s x e1). A hit has |d| >= eps, so sigma <= kRounding L A B /
//    eps, which is at most `share` below (A B / eps is at most the worst
//    conditioning of an indexed triangle); the fast path needs share <=
//    1e-3.
// 2. The exact crossing. By Cramer's rule the line O' + tau D, O' = v0 + s
//    (within u S of O), meets the plane of the triangle v0, v0 + e1,
//    v0 + e2 at Y = v0 + a e1 + b e2 with a = s.(D x e2) / det,
//    b = D.(s x e1) / det, tau = e2.(s x e1) / det. By 1., a = a' + ea with
//    a' = u' / ((1 + g)(1 + r)) (g the rounding of u' itself, |g| <= gamma2)
//    and |ea| <= 2 sigma S / A; likewise b = b' + eb, |eb| <= 2 sigma S / B.
//    A hit has a', b' >= 0 and a' + b' <= (1 + u) / ((1 - gamma2)(1 - sigma))
//    <= 1 + 2 sigma (sigma >= gamma6 / (1 + gamma6) > 4u, since |d| is at
//    most (1 + gamma6) L A B). Shrinking (a', b') into the triangle moves the
//    point by at most 2 sigma max(A, B), and ea e1 + eb e2 is at most
//    4 sigma S long: Y lies within 4 sigma S + 2 sigma max(A, B) of that
//    triangle.
// 3. The reported t. t' = (tau (1 + r) + e)(1 + g') with |e| <= sigma S / L
//    and |g'| <= gamma2, so |t' - tau| <= 2 sigma |tau| + 2 sigma S / L. The
//    point X = O + t' D (exact; the reported point rounds it, t' is what the
//    boxes are compared with) is within u S + 2 sigma |tau D| + 2 sigma S of
//    Y, and |tau D| = |Y - O'| <= S + 2 max(A, B) + 4 sigma S. So X lies
//    within 9 sigma S + 7 sigma max(A, B) of the triangle v0, v0 + e1,
//    v0 + e2, and (each of v0 + e1, v0 + e2 being within u A, u B of v1, v2)
//    within 9 sigma S + 8 sigma max(A, B) of the box of the corners.
// 4. The margin (for each tier: its triangles, their box and their worst
//    conditioning). S <= distance (v0 lies in the box of all indexed corners,
//    whose centre and half size `distance` adds to the origin's offset),
//    max(A, B) <= 2 radius (an edge spans at most the box), sigma <= share:
//    20 share (2 distance + 2 radius) is over twice what 3. needs, which
//    also covers the rounding of the margin's own arithmetic.
// 5. The box test. For an axis with D_k > 0 it computes
//    a = ((lo - (O_k + m)) * (1 / D_k)) rounded at each step, for a box side
//    lo (single-precision sides rounded outwards hold the double boxes,
//    which hold the corners). If X_k >= lo - m + c with
//    c = u (|O_k| + m) + gamma3 (|lo| + |O_k| + m) (1 + u), then
//    a D_k <= X_k - O_k = t' D_k, so a <= t'; the leaving side and D_k < 0
//    alike. 1e-14 (|O| + |centre| + distance + radius) bounds c, as |lo| is
//    at most |centre| + radius (the m part of c falls within the slack of
//    4.). A zero D_k gives X_k = O_k exactly, and rounding O_k + m keeps it
//    on the right side of lo (lo is a double): the reciprocal is infinite
//    and a is -inf, +inf or a NaN that no comparison takes, as it should.
//    So the computed interval of a box that X lies in holds t', and the box
//    is neither skipped as missed nor as ending before a crossing that
//    could beat t'.
// 6. Over- and underflow. With every size above within kLargestScale and
//    L >= kSmallestDirection nothing overflows: |tau| <= (S + 2 max(A, B)) /
//    |D| stays below 1e131. Underflow adds at most 2^-1075 to a product,
//    which gathers to less than 1e-292 in d and in each numerator, that is
//    1e-42 of |d| >= kSmallestBound: it moves u', v' by less than sigma
//    (within the slack of 2.) and t' by less than 1e-42, covered by the
//    margin's last term 1e-40 L, which also exceeds |t' D_k| for a
//    subnormal D_k (so 5. holds there although 1 / D_k overflows).
//
// Classify sorts a triangle by whether this applies: a triangle with a zero
// edge can never be hit (its determinant is exactly 0); one without a bound
// of reasonable size, with corners that are not finite, or too ill-
// conditioned for the share test to pass for ordinary rays, can be hit
// anywhere and is tested for every ray.
Kind Classify(const BvhTriangle& t, double& conditioning, int& tier) {
    for (const Vector4d& c : t.corners)
        if (!Vector4dIsFinite(c)) return Kind::Exposed;
    const Vector4d &v0 = t.corners[0], &v1 = t.corners[1], &v2 = t.corners[2];
    // The edges exactly as the test computes them.
    const double e1[3] = {v1.x - v0.x, v1.y - v0.y, v1.z - v0.z};
    const double e2[3] = {v2.x - v0.x, v2.y - v0.y, v2.z - v0.z};
    if ((e1[0] == 0 && e1[1] == 0 && e1[2] == 0) || (e2[0] == 0 && e2[1] == 0 && e2[2] == 0)) return Kind::NeverHit;
    if (std::isnan(t.epsilon)) return Kind::NeverHit;  // every comparison with it fails: a miss
    // Without a bound well clear of the subnormal range (and finite), the
    // relative rounding above says nothing.
    if (!(t.epsilon >= kSmallestBound && t.epsilon < kInf)) return Kind::Exposed;
    const double l1 = std::fabs(e1[0]) + std::fabs(e1[1]) + std::fabs(e1[2]);
    const double l2 = std::fabs(e2[0]) + std::fabs(e2[1]) + std::fabs(e2[2]);
    conditioning = l1 * l2 / t.epsilon;
    for (tier = 0; tier < kConditionings; ++tier)
        if (conditioning <= kConditioningLimits[tier]) return Kind::Indexed;
    return Kind::Exposed;
}

struct Box {
    double lo[3] = {kInf, kInf, kInf};
    double hi[3] = {-kInf, -kInf, -kInf};

    void Grow(const double p[3]) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    void Grow(const Box& b) {
        Grow(b.lo);
        Grow(b.hi);
    }
    double HalfArea() const {
        const double x = hi[0] - lo[0], y = hi[1] - lo[1], z = hi[2] - lo[2];
        return x < 0 ? 0 : x * y + y * z + z * x;
    }
};

// The tree as it is built: double boxes, children side by side.
struct BuildNode {
    Box box;
    std::uint32_t first = 0;  // leaf: first triangle; inner node: left child (the right one follows it)
    std::uint32_t count = 0;  // triangles in a leaf, 0 for an inner node
};

struct Task {
    std::uint32_t node, first, count;
    int depth;
};

// Single-precision bounds that hold the double ones.
float Below(double x) {
    float f = static_cast<float>(x);
    if (double(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}
float Above(double x) {
    float f = static_cast<float>(x);
    if (double(f) < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}
}  // namespace

template <class Corner>
CTriangleBvh::Packed<Corner> CTriangleBvh::PackTriangle(const BvhTriangle& t) {
    using Coordinate = decltype(Corner::x);
    Packed<Corner> packed;
    for (int k = 0; k < 3; ++k)
        packed.corners[k] = {Coordinate(t.corners[k].x), Coordinate(t.corners[k].y), Coordinate(t.corners[k].z)};
    packed.epsilon = t.epsilon;
    return packed;
}

namespace {
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
}  // namespace

void CTriangleBvh::Clear() {
    tiers_.clear();
    exposed_.clear();
    exposedIndices_.clear();
    given_ = 0;
}

void CTriangleBvh::Build(std::vector<BvhTriangle> triangles) {
    Clear();
    if (triangles.empty()) return;
    try {
        given_ = triangles.size();
        // Only the triangles whose crossings stay near their boxes are indexed.
        std::vector<BvhTriangle> exposed;
        std::vector<BvhTriangle> tiered[kTiers];
        double worst[kTiers] = {};
        // Per triangle its conditioning's tier (-1: not indexed) and reach.
        std::vector<signed char> classes(triangles.size());
        std::vector<double> conditionings(triangles.size()), reaches(triangles.size());
        double farthest = 0;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const BvhTriangle& t = triangles[i];
            int tier = 0;
            classes[i] = -1;
            switch (Classify(t, conditionings[i], tier)) {
                case Kind::NeverHit: break;
                case Kind::Exposed: exposed.push_back(t); break;
                case Kind::Indexed:
                    classes[i] = static_cast<signed char>(tier);
                    reaches[i] = 0;
                    for (const Vector4d& c : t.corners)
                        reaches[i] = std::max({reaches[i], std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)});
                    farthest = std::max(farthest, reaches[i]);
                    break;
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            if (classes[i] < 0) continue;
            int reach = 0;
            while (reach + 1 < kReaches && reaches[i] <= farthest * kNearShares[reach]) ++reach;
            const int tier = classes[i] * kReaches + reach;
            worst[tier] = std::max(worst[tier], conditionings[i]);
            // The first tier in place: a mesh's faces mostly fall in it.
            if (tier == 0) triangles[kept++] = triangles[i];
            else tiered[tier].push_back(triangles[i]);
        }
        triangles.resize(kept);
        tiered[0] = std::move(triangles);
        std::vector<Packed<Vector3d>> exposedPacked(exposed.size());
        std::vector<std::uint32_t> exposedIndices(exposed.size());
        for (std::size_t i = 0; i < exposed.size(); ++i) {
            exposedPacked[i] = PackTriangle<Vector3d>(exposed[i]);
            exposedIndices[i] = exposed[i].index;
        }
        std::vector<Tier> tiers;
        for (int tier = 0; tier < kTiers; ++tier)
            if (!tiered[tier].empty()) BuildTier(std::move(tiered[tier]), worst[tier], tiers.emplace_back());
        exposed_ = std::move(exposedPacked);
        exposedIndices_ = std::move(exposedIndices);
        tiers_ = std::move(tiers);
    } catch (const std::bad_alloc&) {
        Clear();
        throw;
    }
}

void CTriangleBvh::BuildTier(std::vector<BvhTriangle> triangles, double worst, Tier& tier) {
    tier.conditioning = worst;
    const std::size_t n = triangles.size();
    std::vector<Box> boxes(n);
    std::vector<double> centroids(3 * n);
    Box whole;
    for (std::size_t i = 0; i < n; ++i) {
        for (const Vector4d& c : triangles[i].corners) {
            const double p[3] = {c.x, c.y, c.z};
            boxes[i].Grow(p);
        }
        for (int k = 0; k < 3; ++k) centroids[3 * i + k] = 0.5 * (boxes[i].lo[k] + boxes[i].hi[k]);
        whole.Grow(boxes[i]);
    }
    tier.centreNorm = tier.radius = 0;
    for (int k = 0; k < 3; ++k) {
        tier.centre[k] = 0.5 * (whole.lo[k] + whole.hi[k]);
        tier.centreNorm += std::fabs(tier.centre[k]);
        // Rounded up: the margin may only come out larger.
        tier.radius += (whole.hi[k] - whole.lo[k]) * (0.5 + kRounding);
    }

    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<BuildNode> built;
    built.reserve(2 * (n / kSmallLeaf) + 1);
    built.push_back({});
    std::vector<Task> tasks{{0, 0, static_cast<std::uint32_t>(n), 0}};
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        Box bounds, centres;
        for (std::uint32_t i = task.first; i < task.first + task.count; ++i) {
            bounds.Grow(boxes[order[i]]);
            centres.Grow(&centroids[3 * order[i]]);
        }
        for (int k = 0; k < 3; ++k) {
            built[task.node].box.lo[k] = bounds.lo[k];
            built[task.node].box.hi[k] = bounds.hi[k];
        }
        std::uint32_t* const begin = order.data() + task.first;
        std::uint32_t* const end = begin + task.count;
        std::uint32_t* middle = nullptr;
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis]) axis = k;
        const double extent = centres.hi[axis] - centres.lo[axis];
        if (task.count > kSmallLeaf && extent > 0 && task.depth < kBalancedBelowDepth) {
            // Binned surface-area split along the widest spread of centres.
            auto binOf = [&](std::uint32_t t) {
                const int b = int((centroids[3 * t + axis] - centres.lo[axis]) * (kBins / extent));
                return std::clamp(b, 0, kBins - 1);
            };
            Box binBox[kBins];
            std::uint32_t binCount[kBins] = {};
            for (std::uint32_t* t = begin; t != end; ++t) {
                const int b = binOf(*t);
                binBox[b].Grow(boxes[*t]);
                ++binCount[b];
            }
            double rightCost[kBins] = {};
            Box right;
            std::uint32_t rightCount = 0;
            for (int b = kBins - 1; b > 0; --b) {
                right.Grow(binBox[b]);
                rightCount += binCount[b];
                rightCost[b] = rightCount * right.HalfArea();
            }
            Box left;
            std::uint32_t leftCount = 0;
            double bestCost = kInf;
            int bestSplit = -1;
            for (int b = 0; b < kBins - 1; ++b) {
                left.Grow(binBox[b]);
                leftCount += binCount[b];
                const double cost = leftCount * left.HalfArea() + rightCost[b + 1];
                if (leftCount > 0 && leftCount < task.count && cost < bestCost) {
                    bestCost = cost;
                    bestSplit = b;
                }
            }
            const double area = bounds.HalfArea();
            if (bestSplit >= 0 && (task.count > kLargestLeaf || kNodeCost * area + bestCost < task.count * area))
                middle = std::partition(begin, end, [&](std::uint32_t t) { return binOf(t) <= bestSplit; });
        }
        if (!middle && (task.count > kLargestLeaf || (task.depth >= kBalancedBelowDepth && task.count > 1))) {
            // Halve by count: clustered centres, or the depth bound reached.
            middle = begin + task.count / 2;
            std::nth_element(begin, middle, end, [&](std::uint32_t a, std::uint32_t b) {
                return centroids[3 * a + axis] < centroids[3 * b + axis];
            });
        }
        if (!middle) {
            built[task.node].first = task.first;
            built[task.node].count = task.count;
            continue;
        }
        const auto left = static_cast<std::uint32_t>(built.size());
        built.push_back({});
        built.push_back({});
        built[task.node].first = left;
        built[task.node].count = 0;
        const auto leftCount = static_cast<std::uint32_t>(middle - begin);
        tasks.push_back({left, task.first, leftCount, task.depth + 1});
        tasks.push_back({left + 1, task.first + leftCount, task.count - leftCount, task.depth + 1});
    }

    // Each wide node takes the children of a binary node and, while
    // there is room, the children of its largest inner children instead.
    auto childrenOf = [&](std::uint32_t binary, std::uint32_t(&list)[kWidth]) {
        int size = 2;
        list[0] = built[binary].first;
        list[1] = built[binary].first + 1;
        while (size < kWidth) {
            int widest = -1;
            for (int c = 0; c < size; ++c)
                if (built[list[c]].count == 0 &&
                    (widest < 0 || built[list[c]].box.HalfArea() > built[list[widest]].box.HalfArea()))
                    widest = c;
            if (widest < 0) break;
            const std::uint32_t opened = list[widest];
            for (int c = size; c > widest + 1; --c) list[c] = list[c - 1];
            list[widest] = built[opened].first;
            list[widest + 1] = built[opened].first + 1;
            ++size;
        }
        return size;
    };
    // Depth first, so that a node's first child mostly follows it in memory.
    std::vector<Node> nodes;
    nodes.reserve(built.size() / 3 + 1);
    struct Pending {
        std::uint32_t built, parent, slot;
    };
    std::vector<Pending> pending;
    auto open = [&](std::uint32_t binary) {
        const auto index = static_cast<std::uint32_t>(nodes.size());
        Node& node = nodes.emplace_back();
        for (int c = 0; c < kWidth; ++c) {
            for (int k = 0; k < 3; ++k) {
                node.bounds[0][k][c] = std::numeric_limits<float>::infinity();
                node.bounds[1][k][c] = -std::numeric_limits<float>::infinity();
            }
            node.first[c] = node.count[c] = 0;
        }
        std::uint32_t list[kWidth];
        const int size = childrenOf(binary, list);
        for (int c = size - 1; c >= 0; --c) pending.push_back({list[c], index, std::uint32_t(c)});
        return index;
    };
    if (built[0].count == 0) open(0);
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        const BuildNode& child = built[p.built];
        for (int k = 0; k < 3; ++k) {
            nodes[p.parent].bounds[0][k][p.slot] = Below(child.box.lo[k]);
            nodes[p.parent].bounds[1][k][p.slot] = Above(child.box.hi[k]);
        }
        nodes[p.parent].count[p.slot] = child.count;
        if (child.count > 0) {
            nodes[p.parent].first[p.slot] = child.first;
        } else {
            const std::uint32_t index = open(p.built);
            nodes[p.parent].first[p.slot] = index;
        }
    }

    auto isFloat = [](double x) { return double(static_cast<float>(x)) == x; };
    bool single = true;
    for (const BvhTriangle& t : triangles)
        for (const Vector4d& c : t.corners) single = single && isFloat(c.x) && isFloat(c.y) && isFloat(c.z);
    std::vector<Packed<Vector3f>> singles(single ? n : 0);
    std::vector<Packed<Vector3d>> doubles(single ? 0 : n);
    std::vector<std::uint32_t> indices(n);
    for (std::size_t i = 0; i < n; ++i) {
        const BvhTriangle& t = triangles[order[i]];
        if (single) singles[i] = PackTriangle<Vector3f>(t);
        else doubles[i] = PackTriangle<Vector3d>(t);
        indices[i] = t.index;
    }
    for (int k = 0; k < 3; ++k) {
        tier.rootLo[k] = built[0].box.lo[k];
        tier.rootHi[k] = built[0].box.hi[k];
    }
    tier.rootCount = built[0].count;
    tier.nodes = std::move(nodes);
    tier.singles = std::move(singles);
    tier.doubles = std::move(doubles);
    tier.indices = std::move(indices);
}

bool CTriangleBvh::FarthestHit(const TraceRay& ray, TriangleHit& hit, std::uint32_t& index, Accept accept) const {
    if (given_ == 0 || !Vector4dIsFinite(ray.origin) || !Vector4dIsFinite(ray.direction)) return false;
    return accept ? Farthest<true>(ray, hit, index, accept) : Farthest<false>(ray, hit, index, nullptr);
}

template <bool kAccepting>
bool CTriangleBvh::Farthest(const TraceRay& ray, TriangleHit& hit, std::uint32_t& index, Accept accept) const {
    bool found = false;
    double bestT = 0;
    std::uint32_t bestIndex = 0;
    TriangleHit candidate;
    // The farthest crossing of a run of triangles; of equal t the lowest index.
    auto take = [&](double t, std::uint32_t triangleIndex) {
        if (!found || t > bestT || (t == bestT && triangleIndex < bestIndex)) {
            found = true;
            bestT = t;
            bestIndex = triangleIndex;
            // As IntersectRayTriangle makes the point.
            hit.hit = true;
            hit.t = t;
            hit.point[0] = ray.origin.x + t * ray.direction.x;
            hit.point[1] = ray.origin.y + t * ray.direction.y;
            hit.point[2] = ray.origin.z + t * ray.direction.z;
        }
    };
#if defined(__GNUC__)
    // Two triangles at a time through the test's own arithmetic, in vector
    // lanes: the same operations on the same values, without the branches
    // that a run of misses mispredicts.
    typedef double Pair __attribute__((vector_size(16)));
    typedef long long PairMask __attribute__((vector_size(16)));
    const Pair O2[3] = {{ray.origin.x, ray.origin.x}, {ray.origin.y, ray.origin.y}, {ray.origin.z, ray.origin.z}};
    const Pair D2[3] = {{ray.direction.x, ray.direction.x},
                        {ray.direction.y, ray.direction.y},
                        {ray.direction.z, ray.direction.z}};
#endif
    auto test = [&](const auto* triangles, const std::uint32_t* indices, std::uint32_t count) {
        std::uint32_t i = 0;
#if defined(__GNUC__)
        if constexpr (!kAccepting) {
            for (; i + 2 <= count; i += 2) {
                const auto& a = triangles[i].corners;
                const auto& b = triangles[i + 1].corners;
                Pair corners[3][3];
                for (int k = 0; k < 3; ++k) {
                    corners[k][0] = Pair{a[k].x, b[k].x};
                    corners[k][1] = Pair{a[k].y, b[k].y};
                    corners[k][2] = Pair{a[k].z, b[k].z};
                }
                const Pair epsilon = {triangles[i].epsilon, triangles[i + 1].epsilon};
                PairMask crossed;
                Pair t;
                if (!TriangleCrossing(O2, D2, corners[0], corners[1], corners[2], epsilon, crossed, t)) continue;
                if (crossed[0]) take(t[0], indices[i]);
                if (crossed[1]) take(t[1], indices[i + 1]);
            }
        }
#endif
        for (; i < count; ++i) {
            const auto& packed = triangles[i];
            // Widened exactly: the test sees the caller's doubles.
            const Vector3d corners[3] = {{packed.corners[0].x, packed.corners[0].y, packed.corners[0].z},
                                         {packed.corners[1].x, packed.corners[1].y, packed.corners[1].z},
                                         {packed.corners[2].x, packed.corners[2].y, packed.corners[2].z}};
            if constexpr (kAccepting) {
                BvhTriangle whole;
                for (int k = 0; k < 3; ++k) whole.corners[k] = {corners[k].x, corners[k].y, corners[k].z, 1};
                whole.epsilon = packed.epsilon;
                whole.index = indices[i];
                if (!accept(whole, ray)) continue;
            }
            IntersectRayTriangle(ray, corners[0], corners[1], corners[2], candidate, packed.epsilon);
            if (candidate.hit) take(candidate.t, indices[i]);
        }
    };
    auto answer = [&] {
        if (found) index = bestIndex;
        return found;
    };
    test(exposed_.data(), exposedIndices_.data(), static_cast<std::uint32_t>(exposed_.size()));
    if (tiers_.empty()) return answer();

    const double O[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double D[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    double directionNorm = 0, originNorm = 0;
    for (int k = 0; k < 3; ++k) {
        directionNorm += std::fabs(D[k]);
        originNorm += std::fabs(O[k]);
    }
    const double inverse[3] = {1 / D[0], 1 / D[1], 1 / D[2]};
    // Per axis: the side of the slab the line enters by (the high side where
    // the direction's sign bit is set) and leaves by.
    int enter[3], leave[3];
    for (int k = 0; k < 3; ++k) {
        enter[k] = std::signbit(inverse[k]) ? 1 : 0;
        leave[k] = 1 - enter[k];
    }
    // Per tier: the origin shifted so that the box test sees every box of
    // the tier grown by its margin: (low - margin) - O = low - (O + margin).
    struct Shifted {
        double enter[3], leave[3];
    };
    Shifted shifted[kTiers];
    // A zero direction component gives an infinite reciprocal: the slab then
    // passes the whole line or none of it, and the NaN of a line lying in a
    // face of the slab constrains nothing (a NaN never wins the comparisons).
    auto slab = [&](const Shifted& origin, int k, double enterSide, double leaveSide, double& tNear, double& tFar) {
        const double a = (enterSide - origin.enter[k]) * inverse[k];
        const double b = (leaveSide - origin.leave[k]) * inverse[k];
        tNear = a > tNear ? a : tNear;
        tFar = b < tFar ? b : tFar;
    };
    auto testRun = [&](const Tier& tier, const auto& indexed, std::uint32_t first, std::uint32_t count) {
        // A leaf's triangles lie side by side: ask for all their cache lines
        // at once rather than waiting for each in turn.
        const char* const leafBegin = reinterpret_cast<const char*>(&indexed[first]);
        const char* const leafEnd = reinterpret_cast<const char*>(&indexed[first + count]);
        for (const char* line = leafBegin; line < leafEnd; line += 64) Prefetch(line);
        test(&indexed[first], &tier.indices[first], count);
    };
    auto testLeaf = [&](const Tier& tier, std::uint32_t first, std::uint32_t count) {
        if (!tier.singles.empty()) testRun(tier, tier.singles, first, count);
        else testRun(tier, tier.doubles, first, count);
    };
    struct Entry {
        std::uint32_t first, count;
        double tFar;
        std::uint32_t tier;
    };
    Entry stack[kStackSize + kTiers];
    int top = 0;
    // The tiers' roots, so that one walk visits the boxes of every tier in
    // the order of where they end: the farthest crossings, wherever they
    // are, prune the boxes near the origin of every tier.
    for (std::uint32_t t = 0; t < tiers_.size(); ++t) {
        const Tier& tier = tiers_[t];
        // How far from its triangle's box rounding may put a crossing of this
        // ray (proved above Classify): it grows with the direction's length,
        // the distance of the origin and the tier's conditioning, so every box
        // of the tier is widened by it for this ray. The second term covers
        // the rounding of the box test itself, the third what underflow may
        // add.
        double distance = tier.radius;
        for (int k = 0; k < 3; ++k) distance += std::fabs(O[k] - tier.centre[k]);
        const double share = kRounding * tier.conditioning * directionNorm;
        const double scale = distance + 2 * tier.radius + 1;
        if (!(share <= kLargestRoundingShare) || !(directionNorm >= kSmallestDirection) ||
            !(directionNorm + scale <= kLargestScale)) {
            const std::uint32_t count = static_cast<std::uint32_t>(tier.indices.size());
            testLeaf(tier, 0, count);
            continue;
        }
        const double margin = 20 * share * (2 * distance + 2 * tier.radius) +
                              1e-14 * (originNorm + tier.centreNorm + distance + tier.radius) + 1e-40 * directionNorm;
        for (int k = 0; k < 3; ++k) {
            const bool back = enter[k] == 1;
            shifted[t].enter[k] = back ? O[k] - margin : O[k] + margin;
            shifted[t].leave[k] = back ? O[k] + margin : O[k] - margin;
        }
        double rootNear = -kInf, rootFar = kInf;
        for (int k = 0; k < 3; ++k) {
            const double* sides[2] = {tier.rootLo, tier.rootHi};
            slab(shifted[t], k, sides[enter[k]][k], sides[leave[k]][k], rootNear, rootFar);
        }
        if (!(rootNear <= rootFar)) continue;
        // Kept in the order of where they end, the farthest on top.
        int at = top++;
        for (; at > 0 && stack[at - 1].tFar > rootFar; --at) stack[at] = stack[at - 1];
        stack[at] = {0, tier.rootCount, rootFar, t};
    }
    // The walk, with the tier and the form of its corners fixed where there
    // is only one tier (a mesh's faces).
    // kForm: 1 and 2 one tier of single or double corners, 0 any tiers.
    auto walk = [&](auto form) {
        constexpr int kForm = decltype(form)::value;
        constexpr bool oneTier = kForm != 0;
        for (;;) {
            // A box that ends before the best crossing cannot hold a farther
            // one; one that ends exactly there may hold an equal t of a lower
            // index.
            Entry current;
            do {
                if (top == 0) return answer();
                current = stack[--top];
            } while (found && current.tFar < bestT);
            for (;;) {
                const std::uint32_t tierIndex = oneTier ? 0 : current.tier;
                const Tier& tier = tiers_[tierIndex];
                if (current.count > 0) {
                    if constexpr (kForm == 1) testRun(tier, tier.singles, current.first, current.count);
                    else if constexpr (kForm == 2) testRun(tier, tier.doubles, current.first, current.count);
                    else testLeaf(tier, current.first, current.count);
                    break;
                }
                const Node& node = tier.nodes[current.first];
                const Shifted& origin = shifted[tierIndex];
                double tn[kWidth], tf[kWidth];
                for (int c = 0; c < kWidth; ++c) {
                    tn[c] = -kInf;
                    tf[c] = kInf;
                }
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < kWidth; ++c)
                        slab(origin, k, node.bounds[enter[k]][k][c], node.bounds[leave[k]][k][c], tn[c], tf[c]);
                // The children in the order of where they end, so that the child
                // reaching farthest comes first and its crossings prune the rest.
                int crossed[kWidth];
                int size = 0;
                for (int c = 0; c < kWidth; ++c) {
                    if (!(tn[c] <= tf[c]) || (found && tf[c] < bestT)) continue;
                    int at = size++;
                    for (; at > 0 && tf[crossed[at - 1]] > tf[c]; --at) crossed[at] = crossed[at - 1];
                    crossed[at] = c;
                }
                if (size == 0) break;
                for (int i = 0; i < size - 1; ++i)
                    stack[top++] = {node.first[crossed[i]], node.count[crossed[i]], tf[crossed[i]], tierIndex};
                const int farthest = crossed[size - 1];
                current = {node.first[farthest], node.count[farthest], tf[farthest], tierIndex};
            }
        }
    };
    if (tiers_.size() > 1) return walk(std::integral_constant<int, 0>{});
    if (!tiers_[0].singles.empty()) return walk(std::integral_constant<int, 1>{});
    return walk(std::integral_constant<int, 2>{});
}
