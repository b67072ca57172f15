#include "geometry/TriangleBvh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Leaves of up to this many triangles are made without weighing a split.
constexpr std::uint32_t kSmallLeaf = 4;
// Larger leaves are split even when the surface-area estimate disagrees.
constexpr std::uint32_t kLargestLeaf = 16;
constexpr int kBins = 16;
// Beyond this depth nodes are halved by count, which bounds the depth (and the
// fixed traversal stack) for any input, however it clusters.
constexpr int kBalancedBelowDepth = 64;
constexpr int kStackSize = 128;
// Boxes grow by this fraction of the mesh size so that a crossing the
// triangle test accepts on an edge or a vertex is never lost to the rounding
// of the box test.
constexpr double kPadding = 1e-7;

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

struct Task {
    std::uint32_t node, first, count;
    int depth;
};

// The parameter interval in which the line O + tD runs inside the box.
inline bool LineThroughBox(const double lo[3], const double hi[3], const double O[3], const double D[3],
                           const double inverse[3], double& tNear, double& tFar) {
    tNear = -kInf;
    tFar = kInf;
    for (int k = 0; k < 3; ++k) {
        if (D[k] == 0) {
            if (O[k] < lo[k] || O[k] > hi[k]) return false;
            continue;
        }
        double t0 = (lo[k] - O[k]) * inverse[k], t1 = (hi[k] - O[k]) * inverse[k];
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
    }
    return tNear <= tFar;
}
}  // namespace

void CTriangleBvh::Clear() {
    nodes_.clear();
    triangles_.clear();
}

void CTriangleBvh::Build(std::vector<BvhTriangle> triangles) {
    Clear();
    if (triangles.empty()) return;
    try {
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
        double size = 0;
        for (int k = 0; k < 3; ++k)
            size = std::max({size, whole.hi[k] - whole.lo[k], std::fabs(whole.lo[k]), std::fabs(whole.hi[k])});
        const double pad = kPadding * size;

        std::vector<std::uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        std::vector<Node> nodes;
        nodes.reserve(2 * (n / kSmallLeaf) + 1);
        nodes.push_back({});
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
                nodes[task.node].lo[k] = bounds.lo[k] - pad;
                nodes[task.node].hi[k] = bounds.hi[k] + pad;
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
                if (bestSplit >= 0 && (task.count > kLargestLeaf || bestCost < task.count * bounds.HalfArea()))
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
                nodes[task.node].first = task.first;
                nodes[task.node].count = task.count;
                continue;
            }
            const auto left = static_cast<std::uint32_t>(nodes.size());
            nodes.push_back({});
            nodes.push_back({});
            nodes[task.node].first = left;
            nodes[task.node].count = 0;
            const auto leftCount = static_cast<std::uint32_t>(middle - begin);
            tasks.push_back({left, task.first, leftCount, task.depth + 1});
            tasks.push_back({left + 1, task.first + leftCount, task.count - leftCount, task.depth + 1});
        }
        std::vector<BvhTriangle> sorted;
        sorted.reserve(n);
        for (const std::uint32_t i : order) sorted.push_back(triangles[i]);
        nodes_ = std::move(nodes);
        triangles_ = std::move(sorted);
    } catch (const std::bad_alloc&) {
        Clear();
        throw;
    }
}

bool CTriangleBvh::FarthestHit(const TraceRay& ray, TriangleHit& hit, std::uint32_t& index, Accept accept) const {
    if (nodes_.empty() || !Vector4dIsFinite(ray.origin) || !Vector4dIsFinite(ray.direction)) return false;
    const double O[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double D[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double inverse[3] = {1 / D[0], 1 / D[1], 1 / D[2]};
    struct Entry {
        std::uint32_t node;
        double tFar;
    };
    Entry stack[kStackSize];
    int top = 0;
    double tNear = 0, tFar = 0;
    if (!LineThroughBox(nodes_[0].lo, nodes_[0].hi, O, D, inverse, tNear, tFar)) return false;
    stack[top++] = {0, tFar};
    bool found = false;
    double bestT = 0;
    std::uint32_t bestIndex = 0;
    TriangleHit candidate;
    while (top > 0) {
        const Entry entry = stack[--top];
        // A node that ends before the best crossing cannot hold a farther one;
        // one that ends exactly there may hold an equal t of a lower index.
        if (found && entry.tFar < bestT) continue;
        const Node& node = nodes_[entry.node];
        if (node.count > 0) {
            for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
                const BvhTriangle& tri = triangles_[i];
                if (accept && !accept(tri, ray)) continue;
                IntersectRayTriangle(ray, tri.corners[0], tri.corners[1], tri.corners[2], candidate, tri.epsilon);
                if (!candidate.hit) continue;
                if (!found || candidate.t > bestT || (candidate.t == bestT && tri.index < bestIndex)) {
                    found = true;
                    bestT = candidate.t;
                    bestIndex = tri.index;
                    hit = candidate;
                }
            }
            continue;
        }
        // Visit the child reaching farther first: its crossings prune the other.
        Entry children[2];
        int count = 0;
        for (std::uint32_t child = node.first; child < node.first + 2; ++child) {
            if (LineThroughBox(nodes_[child].lo, nodes_[child].hi, O, D, inverse, tNear, tFar) &&
                !(found && tFar < bestT))
                children[count++] = {child, tFar};
        }
        if (count == 2 && children[0].tFar > children[1].tFar) std::swap(children[0], children[1]);
        for (int c = 0; c < count; ++c) stack[top++] = children[c];
    }
    if (found) index = bestIndex;
    return found;
}
