# cmake -DPUB=<publisher.pub> -DOUT=<file.cpp> -DTEMPLATE=<publisher_key.cpp.in> -P make_key_source.cmake
file(READ ${PUB} KEY)
string(STRIP "${KEY}" KEY)
set(KEY_SOURCE ${PUB})
configure_file(${TEMPLATE} ${OUT} @ONLY)
