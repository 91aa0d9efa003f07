"""The editor's file types as shared-mime-info builds them: update-mime-database reads the package
file without an error, and the database it makes knows the three extensions and the bundle's
magic "PrfB".
usage: check_mime_types.py UPDATE_MIME_DATABASE PACKAGE_XML"""
import os
import shutil
import subprocess
import sys
import tempfile

update, package = sys.argv[1:3]
with tempfile.TemporaryDirectory() as mime:
    os.mkdir(os.path.join(mime, 'packages'))
    shutil.copy(package, os.path.join(mime, 'packages', 'tindra.xml'))
    run = subprocess.run([update, mime], capture_output=True, text=True)
    # update-mime-database reports a bad element on standard error but still exits 0.
    assert run.returncode == 0 and 'Error' not in run.stdout + run.stderr, run.stdout + run.stderr
    globs = open(os.path.join(mime, 'globs2')).read().splitlines()
    expected = {'application/x-tindra-profile:*.zoctrl', 'application/x-tindra-binary-profile:*.zopbin',
                'application/x-tindra-bundle:*.zoprof'}
    found = {line.split(':', 1)[1] for line in globs if not line.startswith('#')}
    assert found == expected, found
    subclasses = open(os.path.join(mime, 'subclasses')).read().split()
    assert subclasses == ['application/x-tindra-profile', 'application/xml'], subclasses
    magic = open(os.path.join(mime, 'magic'), 'rb').read()
    assert b'[50:application/x-tindra-bundle]\n>0=\x00\x04PrfB' in magic, magic
print('ok')
