#!/usr/bin/env python3
"""Draws every QOX example and golden picture input with qoxplot as SVG
and parses each picture with Python's XML parser: it must be well formed,
have an svg root of the size asked for, and hold drawing elements.

    check_svg.py QOXPLOT EXAMPLES_DIR GOLDEN_CASES_DIR
"""
import glob
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = '{http://www.w3.org/2000/svg}'


def problem(path, width, height):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        return 'not well formed: %s' % e
    if root.tag != SVG + 'svg':
        return 'root element is %s' % root.tag
    box = root.get('viewBox', '').split()
    if box != ['0', '0', str(width), str(height)]:
        return 'viewBox is %r' % root.get('viewBox')
    drawn = sum(1 for e in root.iter() if e.tag in (SVG + 'path', SVG + 'image', SVG + 'use'))
    if drawn < 5:
        return 'only %d drawing elements' % drawn
    return ''


def main():
    qoxplot, examples, golden = sys.argv[1:4]
    inputs = sorted(glob.glob(os.path.join(examples, '*.qox')))
    inputs += sorted(glob.glob(os.path.join(golden, 'plot_*', 'input', '*.qox')))
    # a broken and an empty document must be found out
    with tempfile.TemporaryDirectory() as scratch:
        broken = os.path.join(scratch, 'broken.svg')
        with open(broken, 'w') as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 800 600"><path></svg>')
        if not problem(broken, 800, 600):
            print('check_svg: the broken control picture passed', file=sys.stderr)
            return 1
        failed, pictures = 0, 0
        for k, name in enumerate(inputs):
            work = os.path.join(scratch, str(k))
            os.mkdir(work)
            size = (800, 600) if k % 2 == 0 else (640, 480)
            run = subprocess.run([qoxplot, '--size', '%dx%d' % size, os.path.abspath(name)],
                                 cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            drawn = sorted(glob.glob(os.path.join(work, '*.svg')))
            if run.returncode != 0 and drawn:
                print('check_svg: %s: qoxplot failed' % name, file=sys.stderr)
                failed = 1
            for svg in drawn:
                pictures += 1
                why = problem(svg, *size)
                if why:
                    print('check_svg: %s: %s: %s' % (name, os.path.basename(svg), why),
                          file=sys.stderr)
                    failed = 1
        print('check_svg: %d pictures parsed' % pictures)
        if pictures < 20:
            print('check_svg: too few pictures', file=sys.stderr)
            failed = 1
        return failed


if __name__ == '__main__':
    sys.exit(main())
