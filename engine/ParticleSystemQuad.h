// A minimal particle system in gravity mode: particles are born at the emitter (within a
// position variance) with a life, direction, speed, size, spin and colour, each with its
// variance, fall with gravity, change size, spin and colour towards their end values, and are
// drawn as textured quads in one call. Made by code or from a property-list dictionary in the
// engine's particle format (values as text); counts from files are capped.
#pragma once
#include <random>
#include <vector>
#include "engine/Color.h"
#include "engine/GLStateCache.h"
#include "engine/Node.h"

namespace eng {

class Dictionary;
class Texture2D;

class ParticleSystemQuad : public Node {
public:
  static constexpr unsigned kMaxTotalParticles = 10000;  // the cap for outside data
  static constexpr float kDurationInfinity = -1;
  static constexpr float kStartSizeEqualToEndSize = -1;

  // Autoreleased; null for no particles or a dictionary that does not describe a system.
  static ParticleSystemQuad* createWithTotalParticles(unsigned count);
  static ParticleSystemQuad* createWithDictionary(Dictionary* dictionary);
  // A property-list file read through the resources; an unreadable file raises the assertion box.
  static ParticleSystemQuad* create(const char* file);
  ~ParticleSystemQuad() override;
  bool initWithTotalParticles(unsigned count);
  // Keys: maxParticles, duration, particleLifespan(Variance), angle(Variance), speed(Variance),
  // gravityx/y, sourcePositionVariancex/y, startParticleSize(Variance),
  // finishParticleSize(Variance), rotationStart(Variance), rotationEnd(Variance),
  // startColor*, startColorVariance*, finishColor*, finishColorVariance* (Red, Green, Blue,
  // Alpha), blendFuncSource, blendFuncDestination, textureFileName (a texture-cache key).
  bool initWithDictionary(Dictionary* dictionary);
  bool initWithFile(const char* file);

  Texture2D* getTexture() const { return m_texture; }
  void setTexture(Texture2D* texture);
  void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
  const BlendFunc& getBlendFunc() const { return m_blend; }

  void resetSystem();  // active again, all particles gone
  void stopSystem();   // no new particles; the living ones finish
  bool isActive() const { return m_active; }
  unsigned getParticleCount() const { return static_cast<unsigned>(m_particles.size()); }
  unsigned getTotalParticles() const { return m_total; }
  void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }

  // The emitter's description (public so code can build effects directly).
  float duration = kDurationInfinity;
  float emissionRate = 0;  // particles a second
  float life = 1, lifeVar = 0;
  float angle = 90, angleVar = 0;  // degrees, anticlockwise from the x axis
  float speed = 0, speedVar = 0;
  Point gravity;
  Point posVar;
  float startSize = 8, startSizeVar = 0, endSize = kStartSizeEqualToEndSize, endSizeVar = 0;
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  Color4F startColor{1, 1, 1, 1}, startColorVar, endColor{1, 1, 1, 1}, endColorVar;

  void onEnter() override;
  void update(float dt) override;
  void draw() override;

private:
  struct Particle {
    Point pos, dir;
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
  };
  float randomMinus1To1();
  void addParticle();

  Texture2D* m_texture = nullptr;
  BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();
  std::vector<Particle> m_particles;
  unsigned m_total = 0;
  bool m_active = true;
  bool m_autoRemoveOnFinish = false;
  float m_elapsed = 0;
  float m_emitCounter = 0;
  std::minstd_rand m_random{12345};
};

}  // namespace eng
