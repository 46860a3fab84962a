// qox2qox: reads QOX files and writes all their datasets into one QOX file.
#include "driver.h"

int main(int argc, char **argv)
{
    return run_converter(argc, argv, "qox", read_qox_file);
}
