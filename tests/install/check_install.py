"""The installed editor: `cmake --install` into a prefix puts both programs under bin/, the
resources under share/tindra/, the desktop entry, its icon and the file types under share/. An
installed program finds the resources from where it lies, never in the source tree: a bundle saved
by the editor's window machinery, run from the prefix's bin/, holds the installed icon and models
byte for byte; with share/tindra moved away it finds nothing, and the save names what it left out.
usage: check_install.py CMAKE BUILD_DIR PREFIX SAVE_CHECK"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

cmake, build, prefix, save_check = sys.argv[1:5]
shutil.rmtree(prefix, ignore_errors=True)
subprocess.run([cmake, '--install', build, '--prefix', prefix], check=True, stdout=subprocess.DEVNULL)
prefix = os.path.realpath(prefix)
share = os.path.join(prefix, 'share')
data = os.path.join(share, 'tindra')

for program in ('tindra', 'tindra-bundler'):
    assert os.access(os.path.join(prefix, 'bin', program), os.X_OK), program
for path in ('tindra/icons/MovingHeadSpot.svg', 'tindra/images/TND Background.svg',
             'tindra/models/Generic Spot Medium Head.dwg', 'tindra/samples/StudioSpot.ZoCtrl',
             'tindra/samples/Samples.ZoProf', 'applications/tindra.desktop',
             'icons/hicolor/scalable/apps/tindra.svg', 'mime/packages/tindra.xml'):
    assert os.path.isfile(os.path.join(share, path)), path
# Only the drawings go with the models, only the profiles with the samples: no scripts.
assert not [f for f in os.listdir(os.path.join(data, 'models')) if not f.endswith('.dwg')]
assert not [f for f in os.listdir(os.path.join(data, 'samples')) if f.endswith('.py')]
version = subprocess.run([os.path.join(prefix, 'bin', 'tindra'), '--version'], capture_output=True, text=True)
assert version.returncode == 0 and version.stdout.startswith('tindra '), version

environment = {k: v for k, v in os.environ.items() if k != 'TINDRA_RESOURCES'}
environment['QT_QPA_PLATFORM'] = 'offscreen'
installed_check = os.path.join(prefix, 'bin', os.path.basename(save_check))
shutil.copy2(save_check, installed_check)
spot_files = ['MovingHeadSpot.svg'] + ['Generic Spot Medium %s.dwg' % part for part in ('Base', 'Head', 'Whole', 'Yoke')]

with tempfile.TemporaryDirectory() as work:
    profile = os.path.join(work, 'StudioSpot.ZoCtrl')
    shutil.copy(os.path.join(data, 'samples', 'StudioSpot.ZoCtrl'), profile)

    def save(bundle):
        run = subprocess.run([installed_check, profile, bundle], capture_output=True, text=True, env=environment,
                             timeout=90)
        assert run.returncode in (0, 1), run
        return run.stdout.splitlines()

    # Installed: the resources of the prefix, every file in the bundle.
    lines = save(os.path.join(work, 'Studio Spot.ZoProf'))
    assert lines == ['resources: ' + data, 'pictures: loaded', 'saved'], lines
    unpacked = os.path.join(work, 'unpacked')
    subprocess.run([os.path.join(prefix, 'bin', 'tindra-bundler'), 'unbundle', os.path.join(work, 'Studio Spot.ZoProf'),
                    unpacked], check=True, stdout=subprocess.DEVNULL)
    saved = os.path.join(unpacked, 'Studio Spot')
    assert sorted(os.listdir(saved)) == sorted(spot_files + ['Studio Spot.ZoCtrl']), os.listdir(saved)
    for name in spot_files:
        folder = 'icons' if name.endswith('.svg') else 'models'
        assert filecmp.cmp(os.path.join(saved, name), os.path.join(data, folder, name), shallow=False), name

    # The resources out of reach: the installed editor does not fall back on the source tree.
    os.rename(data, data + '.away')
    try:
        lines = save(os.path.join(work, 'Without resources.ZoProf'))
    finally:
        os.rename(data + '.away', data)
    assert lines[:4] == ['resources: ', 'pictures: missing', 'saved',
                         '"Without resources.ZoProf" was saved without some of the profile\'s files.'], lines
    for name in spot_files:
        assert any('"%s" is neither among the application\'s resources' % name in line for line in lines[4:]), (name, lines)
os.remove(installed_check)
print('ok')
