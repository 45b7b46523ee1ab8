// Frequency-domain processing of a voiced segment: its spectral envelope, measured at the harmonics of the
// recorded period, is re-sampled onto the harmonics of the new period, and (with fractional periods) the
// segment is shifted by a fraction of a sample. The output keeps the peak short-time power of the input.
#include <cmath>
#include <complex>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kFd = "CVandrelInst::FD_sigproc";

int TransformSize(int n) {
  int N = 4;
  while (N < n) N <<= 1;
  return N;
}

// In place on N interleaved complex points; sign +1: X[k] = sum x[j] e^(+2 pi i jk/N), -1 the inverse
// direction; unnormalised.
void Fft(float* data, int N, int sign) {
  for (int i = 1, j = 0; i < N; ++i) {
    int bit = N >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
  }
  for (int len = 2; len <= N; len <<= 1) {
    const double ang = sign * 2 * M_PI / len;
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (int i = 0; i < N; i += len) {
      std::complex<double> w(1, 0);
      for (int k = 0; k < len / 2; ++k) {
        const int a = i + k, b = i + k + len / 2;
        const std::complex<double> u(data[2 * a], data[2 * a + 1]);
        const std::complex<double> v = std::complex<double>(data[2 * b], data[2 * b + 1]) * w;
        data[2 * a] = static_cast<float>((u + v).real()), data[2 * a + 1] = static_cast<float>((u + v).imag());
        data[2 * b] = static_cast<float>((u - v).real()), data[2 * b + 1] = static_cast<float>((u - v).imag());
        w *= wl;
      }
    }
  }
}
}  // namespace

int CVandrelInst::FD_sigproc_init(int largest) {
  fd_ = std::make_unique<FdState>();
  fd_->nyquist = sampleRate / 2.0;
  fd_->largest = largest;
  return 0;
}

void CVandrelInst::FdRelease() {
  if (!fd_) return;
  fd_->n = 0;
  fd_->data.clear(), fd_->mag.clear(), fd_->cosp.clear(), fd_->sinp.clear();
  fd_->pulse.clear(), fd_->pulseData.clear(), fd_->pulseMag.clear(), fd_->env.clear();
}

float CVandrelInst::PeakPower(const float* x, int n) const {
  const int w = static_cast<int>(sampleRate * 0.002);
  if (n <= 0) return 0.0f;
  if (w >= n || w <= 0) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(s / n);
  }
  double s = 0, best = 0;
  for (int i = 0; i < n; ++i) {
    s += static_cast<double>(x[i]) * x[i];
    if (i >= w) s -= static_cast<double>(x[i - w]) * x[i - w];
    if (i >= w - 1) best = std::max(best, s);
  }
  return static_cast<float>(best / w);
}

int CVandrelInst::FD_sigproc(float* x, int n, double Ps, double Pa, double d) {
  if (!fd_) {
    VLOG_ERROR(kFd, "Sorry, you have to call FD_sigproc_init() at initialisation time");
    VLOG_ERROR(kFd, "You have to set the correct smod in your DDINF/synthInfo");
    return 1;
  }
  if (n < 1) return 0;
  FdState& s = *fd_;
  const int N = TransformSize(n), M = N / 2;
  if (s.n != N) {
    s.n = N;
    s.data.assign(2 * static_cast<size_t>(N), 0.0f);
    s.mag.assign(static_cast<size_t>(M) + 1, 0.0f);
    s.cosp.assign(static_cast<size_t>(M) + 1, 0.0f);
    s.sinp.assign(static_cast<size_t>(M) + 1, 0.0f);
    s.pulseData.assign(2 * static_cast<size_t>(N), 0.0f);
    s.pulseMag.assign(static_cast<size_t>(M) + 1, 0.0f);
  }
  std::fill(s.data.begin(), s.data.end(), 0.0f);
  for (int i = 0; i < n; ++i) s.data[2 * static_cast<size_t>(i)] = x[i];
  Fft(s.data.data(), N, +1);
  for (int k = 0; k <= M; ++k) {
    const float re = s.data[2 * static_cast<size_t>(k)], im = s.data[2 * static_cast<size_t>(k) + 1];
    const float m = std::hypot(re, im);
    s.mag[static_cast<size_t>(k)] = m;
    s.cosp[static_cast<size_t>(k)] = m > 0 ? re / m : 0.0f;
    s.sinp[static_cast<size_t>(k)] = m > 0 ? im / m : 0.0f;
  }
  const int H = static_cast<int>(Pa * 0.5);
  if ((synthesisMode2 & 0x8) && H >= 1 && M > 1) {
    double pin = 0;
    for (int k = 1; k < M; ++k) pin += static_cast<double>(s.mag[static_cast<size_t>(k)]) * s.mag[static_cast<size_t>(k)];
    pin /= (M - 1);
    const double F0 = sampleRate / Pa, b = static_cast<double>(sampleRate) / N;
    std::vector<double> env(static_cast<size_t>(H) + 1, 0.0);
    int k = 0;
    for (int h = 1; h <= H; ++h) {
      while (k < M && k * b < h * F0) ++k;
      env[static_cast<size_t>(h)] = k >= 1 ? (s.mag[static_cast<size_t>(k - 1)] + s.mag[static_cast<size_t>(k)]) / 2.0 : s.mag[0];
    }
    std::vector<double> e(static_cast<size_t>(M), 0.0);
    int h = 1;
    for (int kk = 1; kk < M; ++kk) {
      const double f = kk * b;
      while (h < H && h * F0 < f) ++h;
      if (f < F0) {
        e[static_cast<size_t>(kk)] = env[1];
      } else if (f > H * F0) {
        e[static_cast<size_t>(kk)] = env[static_cast<size_t>(H)];
      } else {
        e[static_cast<size_t>(kk)] = ((f - (h - 1) * F0) * env[static_cast<size_t>(h)] + (h * F0 - f) * env[static_cast<size_t>(h - 1)]) / F0;
      }
    }
    // The new harmonic structure: a windowed pulse train at the new period.
    std::fill(s.pulseData.begin(), s.pulseData.end(), 0.0f);
    const int C = (n - 1) / 2;
    for (int j = 0; Ps > 0 && (j + 0.5) * Ps < C + 50; ++j) {
      const double dist = (j + 0.5) * Ps;
      for (int side = -1; side <= 1; side += 2) {
        const double p = C + side * dist;
        const int from = static_cast<int>(p) - 50;
        for (int i = from; i <= from + 100; ++i) {
          if (i < 0 || i >= n) continue;
          const double z = M_PI * (i - p);
          s.pulseData[2 * static_cast<size_t>(i)] += static_cast<float>(z == 0 ? 1.0 : std::sin(z) / z);
        }
      }
    }
    for (int i = -C; i <= C && C > 0; ++i) s.pulseData[2 * static_cast<size_t>(C + i)] *= HannWindow(i, C);
    Fft(s.pulseData.data(), N, +1);
    double padj = 0;
    for (int kk = 1; kk < M; ++kk) {
      const double t = std::hypot(s.pulseData[2 * static_cast<size_t>(kk)], s.pulseData[2 * static_cast<size_t>(kk) + 1]);
      s.mag[static_cast<size_t>(kk)] = static_cast<float>(e[static_cast<size_t>(kk)] * t);
      padj += static_cast<double>(s.mag[static_cast<size_t>(kk)]) * s.mag[static_cast<size_t>(kk)];
    }
    padj /= (M - 1);
    const double g = padj > 0 ? std::sqrt(pin / padj) : 0.0;
    for (int kk = 1; kk < M; ++kk) s.mag[static_cast<size_t>(kk)] = static_cast<float>(s.mag[static_cast<size_t>(kk)] * g);
  }
  if (synthesisMode2 & 0x10000) {
    const double theta = d * M_PI / M;
    const std::complex<double> step(std::cos(theta), std::sin(theta));
    std::complex<double> rot = step;
    for (int k = 1; k <= M; ++k) {
      const std::complex<double> ph = std::complex<double>(s.cosp[static_cast<size_t>(k)], s.sinp[static_cast<size_t>(k)]) * rot;
      s.cosp[static_cast<size_t>(k)] = static_cast<float>(ph.real());
      s.sinp[static_cast<size_t>(k)] = static_cast<float>(ph.imag());
      rot *= step;
    }
  }
  s.data[0] = s.mag[0] * s.cosp[0], s.data[1] = s.mag[0] * s.sinp[0];
  s.data[2 * static_cast<size_t>(M)] = s.mag[static_cast<size_t>(M)] * s.cosp[static_cast<size_t>(M)];
  s.data[2 * static_cast<size_t>(M) + 1] = s.mag[static_cast<size_t>(M)] * s.sinp[static_cast<size_t>(M)];
  for (int k = 1; k < M; ++k) {
    const float re = s.mag[static_cast<size_t>(k)] * s.cosp[static_cast<size_t>(k)];
    const float im = s.mag[static_cast<size_t>(k)] * s.sinp[static_cast<size_t>(k)];
    s.data[2 * static_cast<size_t>(k)] = re, s.data[2 * static_cast<size_t>(k) + 1] = im;
    s.data[2 * static_cast<size_t>(N - k)] = re, s.data[2 * static_cast<size_t>(N - k) + 1] = -im;
  }
  Fft(s.data.data(), N, -1);
  const float p1 = PeakPower(x, n);
  for (int i = 0; i < n; ++i) x[i] = s.data[2 * static_cast<size_t>(i)] / static_cast<float>(N);
  const float p2 = PeakPower(x, n);
  const float g = p2 > 0 ? std::sqrt(p1 / p2) : 0.0f;
  for (int i = 0; i < n; ++i) x[i] *= g;
  return 0;
}

}  // namespace zelora::engine
