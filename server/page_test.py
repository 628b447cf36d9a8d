#!/usr/bin/python3
"""The conversation page in a real browser.

Starts the built besedka-server on a free port over a temporary copy of the
starter data and drives the page with headless Chromium through Selenium:
a turn, undo, a new dialogue, refused characters, E/R, "Выход", a farewell,
a reload, the keyboard and the names a screen reader hears, errors, an idle
remark, and phrases that look like markup or script, taught by one
conversation and shown to another, which must stay text. Every response
must carry the content security policy, and the page must break none of it.

    page_test.py --server build/bin/besedka-server --data data/Base
    page_test.py ... --screenshots docs     # also remakes the README's pictures

Run it with Debian's /usr/bin/python3, which has python3-selenium. Exits with
77 (skipped) when Chromium, its driver or Selenium is missing.
"""

import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
import struct
import zlib

SKIPPED = 77
CHROMIUM = shutil.which('chromium') or '/usr/bin/chromium'
CHROMEDRIVER = shutil.which('chromedriver') or '/usr/bin/chromedriver'
COOKIE = 'besedka_conversation'
WAIT_SECONDS = 20

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

ARGS = None            # the command line, parsed in main()
BROWSER = None         # one Chromium for every test: starting one is the slow part
SERVER = None          # besedka-server over a copy of the starter data
HOSTILE_SERVER = None  # ... over data shaped to teach and remark hostile text
REMARK_TAB = None      # a page left alone from the start, until a remark comes


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def wait_for(condition, what, seconds=WAIT_SECONDS):
    """Polls `condition` until it returns something true; fails naming `what`."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(0.05)


def write_rows(path, rows):
    """A data file as the program reads plain text: Windows-1251, CR LF."""
    with open(path, 'wb') as f:
        f.write(b''.join(row.encode('cp1251') + b'\r\n' for row in rows))


class Server:
    """besedka-server in a temporary data folder of its own."""

    def __init__(self, binary, starter, shape=None):
        self.folder = tempfile.mkdtemp(prefix='besedka-page-test-')
        self.base = os.path.join(self.folder, 'Base')
        shutil.copytree(starter, self.base)
        if shape is not None:
            shape(self.base)
        self.port = free_port()
        self.url = 'http://127.0.0.1:%d' % self.port
        self.log = open(os.path.join(self.folder, 'server.log'), 'w+b')
        self.process = subprocess.Popen(
            [binary, '--dir', self.folder, '--listen', '127.0.0.1:%d' % self.port],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        wait_for(self._healthy, 'the server to answer /healthz')

    def _healthy(self):
        if self.process.poll() is not None:
            raise AssertionError('the server ended with %s: %s'
                                 % (self.process.returncode, self.output()))
        try:
            with urllib.request.urlopen(self.url + '/healthz', timeout=2) as response:
                return response.status == 200
        except (urllib.error.URLError, ConnectionError):
            return False

    def output(self):
        self.log.seek(0)
        return self.log.read().decode('utf-8', 'replace')

    def request(self, method, path, body=None):
        """(status, headers, parsed JSON or raw bytes) of one request."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method)
        if data is not None:
            request.add_header('Content-Type', 'application/json')
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                status, headers, raw = response.status, response.headers, response.read()
        except urllib.error.HTTPError as e:
            status, headers, raw = e.code, e.headers, e.read()
        if headers.get('Content-Type', '').startswith('application/json'):
            return status, headers, json.loads(raw)
        return status, headers, raw

    def read(self, name):
        with open(os.path.join(self.base, name), 'rb') as f:
            return f.read()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                     '--no-first-run', '--user-data-dir=' + profile, '--window-size=1280,800',
                     '--lang=ru'):
        options.add_argument(argument)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)


def policy_violations():
    """What the console said of the content security policy since last asked."""
    return [entry['message'] for entry in BROWSER.get_log('browser')
            if 'Content Security Policy' in entry['message']]


def rgb(hex_colour):
    """'#rrggbb' as the browser's computed style writes it."""
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return 'rgb(%d, %d, %d)' % (r, g, b)


class Page:
    """The page of one conversation, driven as a user would."""

    def __init__(self, browser, server, fresh=True):
        """Opens the page in a conversation of its own, or, not `fresh`,
        takes the page the browser shows."""
        self.browser = browser
        self.server = server
        if fresh:
            browser.get(server.url + '/')
            browser.delete_all_cookies()
            browser.get(server.url + '/')
        self.wait(lambda: self.field.is_enabled(), 'the page to start a conversation')

    def wait(self, condition, what, seconds=WAIT_SECONDS):
        return WebDriverWait(self.browser, seconds).until(lambda _: condition(), what)

    def element(self, element_id):
        return self.browser.find_element(By.ID, element_id)

    @property
    def field(self):
        return self.element('phrase')

    def lines(self):
        """The dialogue view as [text, computed colour] pairs."""
        return self.browser.execute_script(
            "return [...document.querySelectorAll('#dialogue .line')]"
            ".map(l => [l.textContent, getComputedStyle(l).color]);")

    def texts(self):
        return [text for text, _ in self.lines()]

    def conversation_id(self):
        cookie = self.browser.get_cookie('%s_%d' % (COOKIE, self.server.port))
        return None if cookie is None else urllib.parse.unquote(cookie['value'])

    def hint(self):
        return self.element('hint').text

    def say(self, phrase):
        """Types a phrase, sends it with Enter and returns (phrase, reply) as shown."""
        before = len(self.lines())
        self.field.send_keys(phrase, Keys.ENTER)
        self.wait(lambda: len(self.lines()) >= before + 2, 'the reply to ' + phrase)
        return tuple(self.texts()[before:before + 2])

    def paste(self, text):
        """Puts text into the field as a paste does: in one input event."""
        self.browser.execute_script(
            "const f = document.getElementById('phrase'); f.focus(); f.value = arguments[0];"
            "f.dispatchEvent(new InputEvent('input', {bubbles: true, inputType: 'insertFromPaste'}));",
            text)

    def clear_field(self):
        self.paste('')

    def pwned(self):
        return self.browser.execute_script('return window.__pwned;')


class PageTest(unittest.TestCase):
    """The page against a server over the starter data."""

    def setUp(self):
        policy_violations()  # forget what earlier tests left
        self.page = Page(BROWSER, SERVER)

    def tearDown(self):
        # The page works under the policy: no inline script or style it blocks.
        self.assertEqual(policy_violations(), [])

    def server_view(self):
        status, _, body = SERVER.request('GET', '/api/conversations/' + self.page.conversation_id())
        self.assertEqual(status, 200)
        return [[line['text'], rgb(line['colour'])] for line in body['lines']]

    def test_every_response_carries_the_content_security_policy(self):
        for method, path in (('GET', '/'), ('GET', '/page.js'), ('GET', '/page.css'),
                             ('GET', '/healthz'), ('POST', '/api/conversations'),
                             ('GET', '/api/conversations/no-such-conversation')):
            with self.subTest(path=path):
                _, headers, _ = SERVER.request(method, path)
                self.assertIn("default-src 'self'", headers.get('Content-Security-Policy', ''))

    def test_a_turn_undo_and_new_dialogue_keep_the_page_and_the_server_alike(self):
        phrase, reply = self.page.say('привет')
        self.assertTrue(phrase.startswith('Привет'), phrase)
        self.assertEqual(self.page.field.get_attribute('value'), '')
        # Lines in the conversation's colours, as the server holds them.
        self.assertEqual(self.page.lines(), self.server_view())

        self.page.field.send_keys('как дела', Keys.INSERT)  # the window's send key
        self.page.wait(lambda: len(self.page.lines()) == 4, 'the turn sent with Insert')

        self.page.element('undo').click()
        self.page.wait(lambda: len(self.page.lines()) == 3, 'undo by the button')
        self.assertIn('Убрана строка', self.page.hint())
        self.page.field.send_keys(Keys.CONTROL, 'z')
        self.page.wait(lambda: len(self.page.lines()) == 2, 'undo by Ctrl+Z')
        self.assertEqual(self.page.texts(), [phrase, reply])
        self.assertEqual(self.page.lines(), self.server_view())

        self.page.field.send_keys('не отправлено')
        self.page.element('new').click()
        self.page.wait(lambda: self.page.lines() == [], 'the new dialogue')
        self.assertEqual(self.page.field.get_attribute('value'), '')
        self.assertEqual(self.server_view(), [])
        self.assertFalse(self.page.element('undo').is_enabled())

    def test_a_farewell_whose_log_cannot_be_written_keeps_the_conversation(self):
        log = os.path.join(SERVER.base, 'Log.Tavrin')
        os.rename(log, log + '.away')
        self.addCleanup(os.rename, log + '.away', log)
        self.page.say('пока')
        self.page.wait(lambda: 'Log.Tavrin' in self.page.element('error').text, 'the log error')
        self.assertNotIn('fading', self.page.element('dialogue').get_attribute('class'))
        self.assertTrue(self.page.field.is_enabled())
        self.assertFalse(self.page.element('again').is_displayed())

    def test_a_reloaded_page_shows_its_conversation(self):
        self.page.say('доброе утро')
        shown = self.page.lines()
        BROWSER.refresh()
        self.page.wait(lambda: self.page.field.is_enabled(), 'the reloaded page')
        self.assertEqual(self.page.lines(), shown)

    def test_keyboard_order_names_and_the_live_log(self):
        self.page.say('привет')
        self.page.field.send_keys('а')
        order = []
        for _ in range(3):
            BROWSER.switch_to.active_element.send_keys(Keys.TAB)
            order.append(BROWSER.switch_to.active_element.get_attribute('id'))
        self.assertEqual(order, ['undo', 'layout', 'send'])
        names = {element_id: self.page.element(element_id).accessible_name
                 for element_id in ('phrase', 'undo', 'layout', 'send', 'new', 'end', 'dialogue')}
        self.assertEqual(names, {'phrase': 'Ваша фраза', 'undo': 'Отмена', 'layout': 'Раскладка',
                                 'send': 'Сказать', 'new': 'Новый диалог', 'end': 'Выход',
                                 'dialogue': 'Диалог'})
        dialogue = self.page.element('dialogue')
        self.assertEqual(dialogue.aria_role, 'log')
        self.assertEqual(dialogue.get_attribute('aria-live'), 'polite')

    def test_refused_characters_are_named_and_nothing_is_sent(self):
        cases = [
            # (name, how it comes in, text, field afterwards, hint)
            ('outside Windows-1251', 'typed', 'кофе é', 'кофе ', 'Символ «é» не поддерживается'),
            ('several at once', 'pasted', 'жéŝé', 'ж',
             'Символы «é», «ŝ» не поддерживаются'),
            ('a control character', 'pasted', 'a\u0007b', 'ab', 'Символ U+0007 не поддерживается'),
            ('a tab becomes a blank', 'pasted', 'a\tb', 'a b', ''),
            ('the Windows-1251 extras stay', 'typed', '№ «€» — ё', '№ «€» — ё', ''),
        ]
        for name, how, text, kept, hint in cases:
            with self.subTest(name):
                self.page.clear_field()
                # The hint stays until something replaces it; start each case without one.
                self.page.browser.execute_script("document.getElementById('hint').textContent = '';")
                if how == 'typed':
                    self.page.field.send_keys(text)
                else:
                    self.page.paste(text)
                self.assertEqual(self.page.field.get_attribute('value'), kept)
                self.assertEqual(self.page.hint(), hint)
        self.assertEqual(self.page.lines(), [])

        # "^" may stand in the field, for E/R to turn into ":", but is not sent.
        self.page.clear_field()
        self.page.field.send_keys('2^3', Keys.ENTER)
        self.page.wait(lambda: self.page.hint() == 'Символ «^» не поддерживается', 'the refusal of "^"')
        self.assertEqual(self.page.field.get_attribute('value'), '2^3')
        self.assertEqual(self.page.lines(), [])

        self.page.clear_field()
        self.page.paste('я' * 300)
        self.assertLessEqual(len(self.page.field.get_attribute('value')), 255)

    def test_e_r_converts_the_latin_layout_without_sending(self):
        for typed, converted in (('Ghbdtn', 'Привет'), ('Rfr ltkf&', 'Как дела?'),
                                 ('@#$^&/|', '"№;:?./')):
            with self.subTest(typed):
                self.page.clear_field()
                self.page.field.send_keys(typed)
                self.page.element('layout').click()
                self.page.wait(lambda: self.page.field.get_attribute('value') == converted,
                               'the conversion of ' + typed)
        self.assertEqual(self.page.lines(), [])

    def test_exit_writes_the_log_and_offers_a_new_conversation(self):
        users_before = SERVER.read('Log.Tavrin').count(b'USER:     ')
        self.page.say('доброй ночи')
        self.page.element('end').click()
        again = self.page.element('again')
        self.page.wait(lambda: again.is_displayed(), 'the offer to start again')
        self.assertFalse(self.page.field.is_enabled())
        log = SERVER.read('Log.Tavrin')  # RTF: the Cyrillic is escaped, the labels are not
        self.assertEqual(log.count(b'USER:     '), users_before + 1)
        self.assertIn(b'=' * 53, log)
        self.assertIsNone(self.page.conversation_id())

        again.click()
        self.page.wait(lambda: self.page.field.is_enabled(), 'a new conversation')
        self.assertEqual(self.page.lines(), [])
        self.assertFalse(self.page.element('ended').is_displayed())

    def test_a_conversation_the_server_has_ended_is_said_and_can_start_again(self):
        path = '/api/conversations/%s' % self.page.conversation_id()
        self.assertEqual(SERVER.request('POST', path + '/end', {})[0], 200)
        _, _, refusal = SERVER.request('POST', path + '/phrases', {'phrase': 'алло'})
        self.page.field.send_keys('алло', Keys.ENTER)
        again = self.page.element('again')
        self.page.wait(lambda: again.is_displayed(), 'the offer of a new conversation')
        self.assertIn(refusal['error'], self.page.element('ended-text').text)
        self.assertEqual(self.page.field.get_attribute('value'), 'алло')  # nothing lost
        again.click()
        self.page.wait(lambda: self.page.field.is_enabled(), 'the new conversation')
        self.assertNotEqual(self.page.conversation_id(), path.rsplit('/', 1)[1])

    def test_a_server_gone_away_is_said_and_the_phrase_kept(self):
        server = Server(ARGS.server, ARGS.data)
        self.addCleanup(server.stop)
        page = Page(BROWSER, server)
        server.process.terminate()
        server.process.wait(timeout=30)
        page.field.send_keys('ау', Keys.ENTER)
        page.wait(lambda: page.element('error').text == 'Нет связи с сервером.', 'the error')
        self.assertEqual(page.field.get_attribute('value'), 'ау')
        self.assertEqual(page.lines(), [])

    def test_a_farewell_fades_the_view_and_ends_the_conversation(self):
        ended_id = self.page.conversation_id()
        self.page.say('пока')
        self.assertIn('fading', self.page.element('dialogue').get_attribute('class'))
        again = self.page.element('again')
        self.page.wait(lambda: again.is_displayed(), 'the end of the farewell')
        self.assertFalse(self.page.field.is_enabled())
        status, _, _ = SERVER.request('POST', '/api/conversations/%s/phrases' % ended_id,
                                      {'phrase': 'ещё'})
        self.assertEqual(status, 404)


# What one user says after the computer's phrase X becomes an answer to X.
# With one phrase in each answer pool, the computer's phrases in the teaching
# conversation are known in advance, so its last phrase can be made a
# question that the hostile text then answers.
STATEMENT_POOL = 'Ну и что?'          # the computer's answer to a statement
QUESTION_POOL = 'Ёжик в тумане.'      # ... and to a question
HOSTILE = ('<img src=x onerror="window.__pwned=1"> <script>window.__pwned=1</script> '
           'javascript:window.__pwned=1')
HOSTILE_REMARK = '<b onmouseover="window.__pwned=2">Вы здесь?</b><svg onload="window.__pwned=3">'


def shape_for_hostile_teaching(base):
    with open(os.path.join(base, 'Words.Dat'), 'rb') as f:
        header = f.read().split(b'\r\n')[0].decode('cp1251')
    write_rows(os.path.join(base, 'Words.Dat'), [header])
    write_rows(os.path.join(base, 'W1.Dat'), [QUESTION_POOL])
    write_rows(os.path.join(base, 'W2.Dat'), [STATEMENT_POOL])
    write_rows(os.path.join(base, 'Pause.Dat'), [HOSTILE_REMARK])


def assert_nothing_ran(test, page):
    test.assertEqual(page.browser.find_elements(By.CSS_SELECTOR, '#dialogue *:not(.line)'), [])
    test.assertIsNone(page.pwned())


class HostileTextTest(unittest.TestCase):
    """Text that looks like markup or script stays text on every road."""

    def assert_nothing_ran(self, page):
        assert_nothing_ran(self, page)

    def test_taught_hostile_text_is_shown_as_text_to_another_conversation(self):
        teacher = Page(BROWSER, HOSTILE_SERVER)
        self.assertEqual(teacher.say('кракозябра')[1], STATEMENT_POOL)
        # Not yet a question: the pool draw answers; the phrase becomes one.
        self.assertEqual(teacher.say('Ёжик в тумане')[1], STATEMENT_POOL)
        self.assertEqual(teacher.say('кто там?')[1], QUESTION_POOL)
        # Said right after the computer's QUESTION_POOL, so its answer.
        hostile_line, _ = teacher.say(HOSTILE)
        self.assertTrue(hostile_line.startswith(HOSTILE), hostile_line)
        self.assert_nothing_ran(teacher)

        student = Page(BROWSER, HOSTILE_SERVER)
        _, reply = student.say(QUESTION_POOL)
        self.assertEqual(reply, hostile_line)
        self.assert_nothing_ran(student)

        BROWSER.refresh()  # the same lines again, from the server's copy
        student.wait(lambda: len(student.lines()) == 2, 'the reloaded conversation')
        self.assertEqual(student.texts()[1], hostile_line)
        self.assert_nothing_ran(student)

        # The layout converter's answer goes into the field, never the page.
        student.field.send_keys(HOSTILE)
        student.element('layout').click()
        student.wait(lambda: student.field.get_attribute('value') != HOSTILE, 'the conversion')
        self.assert_nothing_ran(student)


class IdleRemarkTest(unittest.TestCase):
    """A remark, 60 to 90 s into a silence, comes through the event stream.
    Its page was opened in a tab of its own before the other tests, so the
    wait overlaps them."""

    def test_a_remark_arrives_as_text_in_its_colour(self):
        main = BROWSER.current_window_handle
        tab, conversation = REMARK_TAB
        BROWSER.switch_to.window(tab)
        self.addCleanup(BROWSER.switch_to.window, main)
        page = Page(BROWSER, HOSTILE_SERVER, fresh=False)
        page.wait(lambda: page.lines(), 'an idle remark', seconds=150)
        self.assertEqual(page.texts(), [HOSTILE_REMARK])
        status, _, view = HOSTILE_SERVER.request('GET', '/api/conversations/' + conversation)
        self.assertEqual(status, 200)
        self.assertEqual(page.lines(), [[line['text'], rgb(line['colour'])] for line in view['lines']])
        assert_nothing_ran(self, page)


def load_tests(loader, tests, pattern):
    """The remark's test last, when its wait has mostly passed."""
    suite = unittest.TestSuite()
    for case in (HostileTextTest, PageTest, IdleRemarkTest):
        suite.addTests(loader.loadTestsFromTestCase(case))
    return suite


def open_remark_tab():
    main = BROWSER.current_window_handle
    BROWSER.switch_to.new_window('tab')
    conversation = Page(BROWSER, HOSTILE_SERVER).conversation_id()
    tab = BROWSER.current_window_handle
    BROWSER.switch_to.window(main)
    return tab, conversation


def shrink_png(path):
    """Rewrites a browser's RGB or RGBA screenshot as a palette PNG, which for
    a flat page is much smaller, without a PNG tool."""
    with open(path, 'rb') as f:
        data = f.read()
    chunks, pos = [], 8
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunks.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = struct.unpack(
        '>IIBBBBB', dict(chunks)[b'IHDR'])
    if depth != 8 or colour_type not in (2, 6) or interlace:
        return
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 0xFF
        rows.append(bytes(row))
        previous = row
    # The 256 commonest colours; the rarer ones (edges of letters) take the
    # nearest of them, which the eye cannot tell apart.
    counts = {}
    for row in rows:
        for x in range(0, stride, channels):
            colour = row[x:x + 3]  # the page is opaque
            counts[colour] = counts.get(colour, 0) + 1
    kept = sorted(counts, key=counts.get, reverse=True)[:256]
    index_of = {colour: i for i, colour in enumerate(kept)}
    for colour in counts:
        if colour not in index_of:
            index_of[colour] = min(range(len(kept)), key=lambda i: sum(
                (a - b) ** 2 for a, b in zip(colour, kept[i])))
    indexed = bytearray()
    for row in rows:
        indexed.append(0)
        indexed.extend(index_of[row[x:x + 3]] for x in range(0, stride, channels))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack(
            '>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n'
                + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 3, 0, 0, 0))
                + chunk(b'PLTE', b''.join(kept))
                + chunk(b'IDAT', zlib.compress(bytes(indexed), 9))
                + chunk(b'IEND', b''))


def make_screenshots(folder):
    """The README's pictures: a short conversation at desktop and phone sizes."""
    page = Page(BROWSER, SERVER)
    for phrase in ('привет', 'как дела?', 'что делаешь?'):
        page.say(phrase)
    page.field.send_keys('Ghbdtn')
    for name, width, height, mobile in (('server-desktop.png', 1280, 800, False),
                                        ('server-phone.png', 360, 740, True)):
        BROWSER.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
            'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
        path = os.path.join(folder, name)
        BROWSER.save_screenshot(path)
        shrink_png(path)
        print('wrote', path)
    BROWSER.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def main():
    global ARGS, BROWSER, SERVER, HOSTILE_SERVER, REMARK_TAB
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--server', required=True, help='the besedka-server program')
    parser.add_argument('--data', required=True, help='the starter Base folder to copy')
    parser.add_argument('--screenshots', metavar='DIR',
                        help='also save server-desktop.png and server-phone.png there')
    ARGS, rest = parser.parse_known_args()

    missing = [name for name, there in (('chromium', os.access(CHROMIUM, os.X_OK)),
                                        ('chromedriver', os.access(CHROMEDRIVER, os.X_OK)),
                                        ('python3-selenium', webdriver is not None)) if not there]
    if missing:
        print('SKIPPED: the browser test needs ' + ', '.join(missing) +
              ' (Debian packages chromium, chromium-driver, python3-selenium)')
        return SKIPPED

    profile = tempfile.mkdtemp(prefix='besedka-page-test-chromium-')
    try:
        SERVER = Server(ARGS.server, ARGS.data)
        HOSTILE_SERVER = Server(ARGS.server, ARGS.data, shape_for_hostile_teaching)
        BROWSER = start_browser(profile)
        REMARK_TAB = open_remark_tab()
        if ARGS.screenshots:
            make_screenshots(ARGS.screenshots)
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        if BROWSER is not None:
            BROWSER.quit()
        for server in (SERVER, HOSTILE_SERVER):
            if server is not None:
                server.stop()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
