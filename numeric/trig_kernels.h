// sin and cos near zero, for the portable sin and cos.
#pragma once

namespace numeric {

// sin(x + tail) for |x| <~ pi/4, |tail| below half an ulp of x; hasTail false
// when tail is zero. Not for x = -0, whose sign the polynomial loses.
double SinKernel(double x, double tail, bool hasTail);

// cos(x + tail) for |x| <~ pi/4, |tail| below half an ulp of x.
double CosKernel(double x, double tail);

}  // namespace numeric
