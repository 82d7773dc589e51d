/*
 * Every sensor carries an update interval that starts at 1. The named subclasses set their
 * perceptor name in the constructor. Gyro, accelerometer, joint and force sensors keep the base
 * name "?Device" until setName is called. Vision sensors add five flags, all off at the start;
 * restricted vision adds horizontal and vertical view angles that start at 90.
 */
#ifndef ROBOT_DEVICE_SENSOR_SENSOR_H
#define ROBOT_DEVICE_SENSOR_SENSOR_H

// Perceptors of the scene: their names (the perceptor names of the server's
// messages) and a few settings.

#include "robot/device/Device.h"

namespace robot {
namespace device {
namespace sensor {

class Sensor : public Device
{
public:
    Sensor() : mInterval(1) {}

    // Any value is stored as given, including 0.
    void setInterval(unsigned i) { mInterval = i; }
    unsigned getInterval() const { return mInterval; }

private:
    unsigned mInterval;
};

class TimeSensor : public Sensor
{
public:
    TimeSensor() { mName = "TimePerceptor"; }
};

class GameStateSensor : public Sensor
{
public:
    GameStateSensor() { mName = "GameStatePerceptor"; }
};

class HearSensor : public Sensor
{
public:
    HearSensor() { mName = "HearPerceptor"; }
};

class GyroRateSensor : public Sensor
{};

class AccelerometerSensor : public Sensor
{};

class HingeJointSensor : public Sensor
{};

class UniversalJointSensor : public Sensor
{};

class ForceResistanceSensor : public Sensor
{};

class Camera : public Sensor
{
public:
    Camera() { mName = "Camera"; }
};

class VisionSensor : public Sensor
{
public:
    // All five flags start false, so a vision sensor with no settings asks for none of these
    // extras.
    VisionSensor()
        : mSenseMyPos(false), mSenseMyTrans(false), mSenseLine(false), mStaticSenseAxis(false), mAddNoise(false)
    {
        mName = "VisionPerceptor";
    }

    void setSenseMyPos(bool b) { mSenseMyPos = b; }
    void setSenseMyTrans(bool b) { mSenseMyTrans = b; }
    void setSenseLine(bool b) { mSenseLine = b; }
    void setStaticSenseAxis(bool b) { mStaticSenseAxis = b; }
    void addNoise(bool b) { mAddNoise = b; }

    bool senseMyPos() const { return mSenseMyPos; }
    bool senseMyTrans() const { return mSenseMyTrans; }
    bool senseLine() const { return mSenseLine; }
    bool staticSenseAxis() const { return mStaticSenseAxis; }
    bool noise() const { return mAddNoise; }

private:
    bool mSenseMyPos;
    bool mSenseMyTrans;
    bool mSenseLine;
    bool mStaticSenseAxis;
    bool mAddNoise;
};

// The base constructor first sets "VisionPerceptor"; this constructor's body runs afterwards and
// replaces it, while the five inherited flags keep their defaults.
class RestrictedVisionSensor : public VisionSensor
{
public:
    RestrictedVisionSensor() : mMaxHorizotalAngle(90), mMaxVerticalAngle(90) { mName = "RestrictedVisionSensor"; }

    // Both angles are stored as given with no range check, and the getters return them unchanged.
    void setViewCones(float hAngle, float vAngle)
    {
        mMaxHorizotalAngle = hAngle;
        mMaxVerticalAngle = vAngle;
    }
    float getMaxHorizotalAngle() const { return mMaxHorizotalAngle; }
    float getMaxVerticalAngle() const { return mMaxVerticalAngle; }

private:
    float mMaxHorizotalAngle;
    float mMaxVerticalAngle;
};

} // namespace sensor
} // namespace device
} // namespace robot

#endif // ROBOT_DEVICE_SENSOR_SENSOR_H
