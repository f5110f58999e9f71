/*
 * Simulates and draws a particle emitter. An init call sets the particle limit and, from a
 * dictionary, the emitter's values; onEnter schedules update, which emits, ages and moves
 * particles; draw turns the living ones into one batch of quads. These steps share the particle
 * vector, whose order is not kept, because a dead particle is overwritten by the last one.
 */
#include "engine/ParticleSystemQuad.h"
#include <GLES2/gl2.h>
#include <algorithm>
#include <cmath>
#include <string>
#include "engine/Dictionary.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Log.h"

namespace eng {

namespace {

constexpr float kDegrees = 3.14159265358979f / 180;

bool isBlendFactor(long v) {
  switch (v) {
    case GL_ZERO: case GL_ONE: case GL_SRC_COLOR: case GL_ONE_MINUS_SRC_COLOR: case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA: case GL_DST_ALPHA: case GL_ONE_MINUS_DST_ALPHA: case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR: case GL_SRC_ALPHA_SATURATE:
      return true;
    default:
      return false;
  }
}

Color4F colorAt(const Dictionary* d, const std::string& prefix) {
  return Color4F(d->floatForKey(prefix + "Red"), d->floatForKey(prefix + "Green"), d->floatForKey(prefix + "Blue"),
                 d->floatForKey(prefix + "Alpha"));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(unsigned count) {
  ParticleSystemQuad* p = new ParticleSystemQuad;
  if (!p->initWithTotalParticles(count)) {
    // The object is born with one reference, so this release destroys the failed one.
    p->release();
    return nullptr;
  }
  return autoreleased(p);
}

ParticleSystemQuad* ParticleSystemQuad::createWithDictionary(Dictionary* dictionary) {
  ParticleSystemQuad* p = new ParticleSystemQuad;
  if (!p->initWithDictionary(dictionary)) {
    p->release();
    return nullptr;
  }
  return autoreleased(p);
}

ParticleSystemQuad* ParticleSystemQuad::create(const char* file) {
  ParticleSystemQuad* p = new ParticleSystemQuad;
  if (!p->initWithFile(file)) {
    p->release();
    return nullptr;
  }
  return autoreleased(p);
}

bool ParticleSystemQuad::initWithFile(const char* file) {
  Dictionary* dictionary = Dictionary::createWithResource(file);
  // A null dictionary that gets past the assertion still ends as false, since initWithDictionary
  // tests for it.
  ENG_ASSERT(dictionary);
  return initWithDictionary(dictionary);
}

ParticleSystemQuad::~ParticleSystemQuad() {
  if (m_texture) m_texture->release();
}

bool ParticleSystemQuad::initWithTotalParticles(unsigned count) {
  if (count == 0 || count > kMaxTotalParticles) {
    eng::logError("particles: %u particles refused (1 to %u)", count, kMaxTotalParticles);
    return false;
  }
  m_total = count;
  m_particles.clear();
  // Space for the full count is taken once; update does not let the vector grow past m_total, so
  // emission does not reallocate.
  m_particles.reserve(count);
  m_active = true;
  return true;
}

bool ParticleSystemQuad::initWithDictionary(Dictionary* d) {
  if (!d) return false;
  float max = d->floatForKey("maxParticles");
  // The cap is applied while the value is still a float, so a huge number cannot overflow the
  // conversion: 50000 becomes 10000. Anything below 1, or not a number, becomes 0 and is refused
  // by the call.
  if (!initWithTotalParticles(max >= 1 ? static_cast<unsigned>(std::min(max, float(kMaxTotalParticles))) : 0))
    return false;
  duration = d->floatForKey("duration", kDurationInfinity);
  // Every negative duration becomes the one value that update compares against to run without end.
  if (duration < 0) duration = kDurationInfinity;
  life = std::max(0.0f, d->floatForKey("particleLifespan"));
  lifeVar = d->floatForKey("particleLifespanVariance");
  // One full set of particles is emitted per lifespan: 100 particles living 2 seconds give 50 a
  // second, which keeps the system about full. A zero life gives a rate of 0, and update then
  // emits nothing.
  emissionRate = life > 0 ? static_cast<float>(m_total) / life : 0;
  angle = d->floatForKey("angle");
  angleVar = d->floatForKey("angleVariance");
  speed = d->floatForKey("speed");
  speedVar = d->floatForKey("speedVariance");
  gravity = Point(d->floatForKey("gravityx"), d->floatForKey("gravityy"));
  posVar = Point(d->floatForKey("sourcePositionVariancex"), d->floatForKey("sourcePositionVariancey"));
  startSize = d->floatForKey("startParticleSize");
  startSizeVar = d->floatForKey("startParticleSizeVariance");
  endSize = d->floatForKey("finishParticleSize", kStartSizeEqualToEndSize);
  endSizeVar = d->floatForKey("finishParticleSizeVariance");
  startSpin = d->floatForKey("rotationStart");
  startSpinVar = d->floatForKey("rotationStartVariance");
  endSpin = d->floatForKey("rotationEnd");
  endSpinVar = d->floatForKey("rotationEndVariance");
  startColor = colorAt(d, "startColor");
  startColorVar = colorAt(d, "startColorVariance");
  endColor = colorAt(d, "finishColor");
  endColorVar = colorAt(d, "finishColorVariance");
  long src = std::lround(d->floatForKey("blendFuncSource", GL_SRC_ALPHA));
  long dst = std::lround(d->floatForKey("blendFuncDestination", GL_ONE_MINUS_SRC_ALPHA));
  // Both factors must be known, or the pair is ignored and the current blend function stays.
  if (isBlendFactor(src) && isBlendFactor(dst))
    m_blend = BlendFunc{static_cast<unsigned>(src), static_cast<unsigned>(dst)};
  std::string texture;
  if (d->textForKey("textureFileName", &texture)) setTexture(TextureCache::shared()->addImage(texture));
  return true;
}

void ParticleSystemQuad::setTexture(Texture2D* texture) { assignRetained(m_texture, texture); }

void ParticleSystemQuad::resetSystem() {
  m_active = true;
  m_elapsed = 0;
  m_emitCounter = 0;
  m_particles.clear();
}

void ParticleSystemQuad::stopSystem() {
  m_active = false;
  m_elapsed = duration;
  m_emitCounter = 0;
}

void ParticleSystemQuad::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

float ParticleSystemQuad::randomMinus1To1() {
  return std::uniform_real_distribution<float>(-1, 1)(m_random);
}

void ParticleSystemQuad::addParticle() {
  Particle p;
  p.timeToLive = std::max(0.0f, life + lifeVar * randomMinus1To1());
  p.pos = Point(posVar.x * randomMinus1To1(), posVar.y * randomMinus1To1());
  auto vary = [this](const Color4F& c, const Color4F& v) {
    return Color4F(clamp01(c.r + v.r * randomMinus1To1()), clamp01(c.g + v.g * randomMinus1To1()),
                   clamp01(c.b + v.b * randomMinus1To1()), clamp01(c.a + v.a * randomMinus1To1()));
  };
  Color4F start = vary(startColor, startColorVar), end = vary(endColor, endColorVar);
  p.color = start;
  float ttl = p.timeToLive > 0 ? p.timeToLive : 1;  // a particle without life dies at once
  // Deltas are per second of this particle's own life, so it reaches the end value as it dies: red
  // going from 1 to 0 over 2 seconds changes by -0.5 a second.
  p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl,
                         (end.a - start.a) / ttl);
  p.size = std::max(0.0f, startSize + startSizeVar * randomMinus1To1());
  // With the equal-size marker deltaSize stays 0, and the particle keeps its birth size, variance
  // included.
  if (endSize != kStartSizeEqualToEndSize)
    p.deltaSize = (std::max(0.0f, endSize + endSizeVar * randomMinus1To1()) - p.size) / ttl;
  p.rotation = startSpin + startSpinVar * randomMinus1To1();
  p.deltaRotation = (endSpin + endSpinVar * randomMinus1To1() - p.rotation) / ttl;
  float a = (angle + angleVar * randomMinus1To1()) * kDegrees;
  float v = speed + speedVar * randomMinus1To1();
  // An angle of 90 with speed 100 gives a velocity of about (0, 100).
  p.dir = Point(std::cos(a) * v, std::sin(a) * v);
  m_particles.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  if (m_active && emissionRate > 0 && std::isfinite(emissionRate)) {
    const float every = 1 / emissionRate;
    // m_emitCounter is unspent time, and each birth costs 1 / emissionRate seconds. At 50 a
    // second, a step of 0.05 makes two particles and carries 0.01 over.
    if (m_particles.size() < m_total) m_emitCounter += dt;
    while (m_particles.size() < m_total && m_emitCounter > every) {
      addParticle();
      m_emitCounter -= every;
    }
    // Time is not saved up while the system is full; otherwise the first free places would be
    // filled in a burst.
    if (m_particles.size() >= m_total) m_emitCounter = 0;
  }
  if (m_active) {
    m_elapsed += dt;
    if (duration != kDurationInfinity && m_elapsed > duration) stopSystem();
  }
  for (size_t i = 0; i < m_particles.size();) {
    Particle& p = m_particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle takes the dead one's place and i stays put, so the moved one is still
      // aged in this step.
      p = m_particles.back();
      m_particles.pop_back();
      continue;
    }
    // Velocity changes before position, so gravity already acts on this step's move.
    p.dir = p.dir + gravity * dt;
    p.pos = p.pos + p.dir * dt;
    p.color = Color4F(clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
                      clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt));
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }
  if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && m_parent) {
    // Leaving the parent may drop the last reference, so one is held until the block ends.
    Retained keep(this);
    unscheduleUpdate();
    removeFromParent();
  }
}

void ParticleSystemQuad::draw() {
  if (!m_texture || m_particles.empty() || !m_texture->checkTextrue()) return;
  const float s = m_texture->getMaxS(), t = m_texture->getMaxT();
  const bool premultiplied = m_texture->hasPremultipliedAlpha();
  std::vector<TexQuad> quads(m_particles.size());
  for (size_t i = 0; i < m_particles.size(); ++i) {
    const Particle& p = m_particles[i];
    // For a premultiplied texture the colour is scaled by alpha as well: red 1 at alpha 0.5 is
    // stored as 127. Alpha itself is not scaled.
    float k = premultiplied ? p.color.a : 1;
    Color4B c(static_cast<uint8_t>(p.color.r * k * 255), static_cast<uint8_t>(p.color.g * k * 255),
              static_cast<uint8_t>(p.color.b * k * 255), static_cast<uint8_t>(p.color.a * 255));
    float half = p.size / 2;
    float r = -p.rotation * kDegrees;  // clockwise, as node rotations
    float cr = std::cos(r), sr = std::sin(r);
    auto corner = [&](float x, float y, float u, float v) {
      TexVertex out;
      out.x = p.pos.x + x * cr - y * sr;
      out.y = p.pos.y + x * sr + y * cr;
      out.color = c;
      out.u = u;
      out.v = v;
      return out;
    };
    // The corners with the lower y take t and the upper ones 0, so the image's first row is drawn
    // at the top.
    quads[i] = TexQuad{corner(-half, -half, 0, t), corner(half, -half, s, t), corner(-half, half, 0, 0),
                       corner(half, half, s, 0)};
  }
  Renderer::drawQuads(m_texture, nullptr, m_blend, quads.data(), quads.size());
}

}  // namespace eng
