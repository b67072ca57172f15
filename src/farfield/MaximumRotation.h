#pragma once
// The two rotation angles that bring the direction of a far field's maximum
// to the bottom of the solid: about X by a1, then about Y by a2 (degrees).
// The view's "show the maximum" rotation and the orientation command both
// start from them.

struct MaximumAngles {
    double a1 = 0, a2 = 0;
};

// From the maximum's C angle and gamma (degrees).
MaximumAngles MaximumRotationAngles(float cAngle, float gamma);
