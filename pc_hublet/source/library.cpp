// libhublet.so: the core linked whole. Loading and unloading the library
// do nothing of their own; hublet's objects live until the process ends.
