// Bodies: creation, deletion, forces, teleporting, contacts and poses.
// Forwards to liquidfundll's export of the same name; with the module or an export missing, every call
// gives 0 or the empty buffer of its layout.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/NativePhysics/LiquidFunApi.h"

class AQAPIBody {
 public:
  static LfHandle CreateBody(LfHandle world, int type, float x, float y, float angle, float linearDamping,
                               float angularDamping, bool allowSleep, bool fixedRotation, bool isBullet, float gravityScale,
                               int userData);
  static void DeleteBody(LfHandle world, LfHandle body);
  static void ApplyForceToCentreOfBody(LfHandle body, float x, float y);
  static void ApplyAngularImpulseToBody(LfHandle body, float impulse, bool awake);
  static void ApplyForceToBody(LfHandle body, float forceX, float forceY, float pointX, float pointY, bool wake);
  static void ApplyLinearImpulseToBody(LfHandle body, float impulseX, float impulseY, float pointX, float pointY, bool wake);
  static void SetBodyTransform(LfHandle body, float x, float y, float angle);
  // i: n, then n body user data.
  static const int* GetBodyContacts(LfHandle body);
  // f: x, y, angle per handle, no count.
  static const float* GetAllBodyInfo(const std::vector<LfHandle>& bodies);
  // The count, then that many fixture handles.
  static std::vector<LfHandle> GetBodyFixturesList(LfHandle body);
};
