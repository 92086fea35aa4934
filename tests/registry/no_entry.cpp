// A shared library without the registration entry points, for regsvr's tests.
extern "C" int QvNothingToRegister() { return 0; }
