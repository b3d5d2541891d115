// libnetlet.so: the exports come from netlet_core, linked whole.
