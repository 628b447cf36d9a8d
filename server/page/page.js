// The conversation page: the window's dialogue view, phrase field and
// buttons, driven by the server's JSON API. Everything the server or the user
// supplies reaches the document as text nodes only, never as markup, so a
// phrase that looks like HTML is shown as it was typed.
'use strict';

(() => {
  // Cookies ignore the port: a name of its own keeps two servers on one
  // host from taking each other's conversations.
  const COOKIE = 'besedka_conversation' + (location.port ? '_' + location.port : '');
  const MAX_LENGTH = 255;
  const FADE_MS = 1500;
  const COLOUR = /^#[0-9a-fA-F]{6}$/;

  // Code points of the Windows-1251 bytes 0x80 to 0xBF (0xC0 to 0xFF are
  // U+0410 to U+044F, below 0x80 is ASCII). 0x98 is unassigned and stands for
  // U+0098, a control character, which the field keeps out anyway.
  const CP1251_UPPER = [
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
  ];
  const CP1251 = new Set(CP1251_UPPER);

  // The field's rule, as the window and besedka-cli have it: a tab or line
  // break becomes a blank; control characters and characters Windows-1251
  // lacks are not let in.
  function classify(codePoint) {
    if (codePoint === 0x09 || codePoint === 0x0A || codePoint === 0x0D) return 'blank';
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return 'control';
    if (codePoint < 0x80 || (codePoint >= 0x0410 && codePoint <= 0x044F) || CP1251.has(codePoint)) {
      return 'kept';
    }
    return 'foreign';
  }

  function characterName(character) {
    const codePoint = character.codePointAt(0);
    if (classify(codePoint) === 'control') {
      return 'U+' + codePoint.toString(16).toUpperCase().padStart(4, '0');
    }
    return '«' + character + '»';
  }

  // "Символ «é» не поддерживается"; several characters, each once, together.
  function refusedMessage(characters) {
    const names = [...new Set(characters.map(characterName))];
    return names.length === 1
      ? 'Символ ' + names[0] + ' не поддерживается'
      : 'Символы ' + names.join(', ') + ' не поддерживаются';
  }

  // The text the field keeps, the characters it left out, and where the
  // caret goes when it stood at `caret` (UTF-16 units) in `text`.
  function filterPhrase(text, caret) {
    let kept = '';
    let keptCaret = 0;
    let units = 0;
    const leftOut = [];
    for (const character of text) {
      const kind = classify(character.codePointAt(0));
      const piece = kind === 'kept' ? character : kind === 'blank' ? ' ' : '';
      if (piece === '') leftOut.push(character);
      kept += piece;
      if (units < caret) keptCaret += piece.length;
      units += character.length;
    }
    return { kept, leftOut, caret: keptCaret };
  }

  const view = document.getElementById('dialogue');
  const form = document.getElementById('say');
  const field = document.getElementById('phrase');
  const undoButton = document.getElementById('undo');
  const layoutButton = document.getElementById('layout');
  const sendButton = document.getElementById('send');
  const newButton = document.getElementById('new');
  const endButton = document.getElementById('end');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const againButton = document.getElementById('again');
  const hint = document.getElementById('hint');
  const error = document.getElementById('error');

  const state = {
    id: null,
    colours: { user: '#000000', cpu: '#000000', remark: '#000000', background: '#c0c0c0' },
    busy: false, // a request of ours is under way: one at a time, in order
    ended: false,
    events: null,
  };

  // --- Messages -----------------------------------------------------------

  function say(element, text) {
    element.textContent = text;
  }

  function showHint(text) { say(hint, text); }

  function showError(text) { say(error, text); }

  function clearMessages() {
    showHint('');
    showError('');
  }

  // --- The server ---------------------------------------------------------

  class ApiError extends Error {
    constructor(status, message) {
      super(message);
      this.status = status;
    }
  }

  function describeStatus(status, reason) {
    if (reason) return reason;
    if (status === 429) return 'Слишком много фраз подряд: подождите секунду и повторите.';
    if (status === 404) return 'Сервер не знает этого разговора.';
    if (status >= 500) return 'Ошибка сервера (' + status + ').';
    return 'Сервер ответил ошибкой ' + status + '.';
  }

  // POST or GET with JSON; a refusal or a failure becomes an ApiError with a
  // message for the user.
  async function api(method, path, body) {
    const options = { method, headers: { Accept: 'application/json' }, credentials: 'same-origin' };
    if (body !== undefined) {
      options.headers['Content-Type'] = 'application/json';
      options.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(path, options);
    } catch (e) {
      throw new ApiError(0, 'Нет связи с сервером.');
    }
    let data = null;
    try {
      data = await response.json();
    } catch (e) {
      data = null;
    }
    if (!response.ok) {
      const reason = data && typeof data.error === 'string' ? data.error : '';
      throw new ApiError(response.status, describeStatus(response.status, reason));
    }
    if (data === null || typeof data !== 'object') {
      throw new ApiError(response.status, 'Сервер прислал непонятный ответ.');
    }
    return data;
  }

  // Paths relative to the page, so that it also works from a folder of a
  // web server in front (https://example.org/besedka/).
  function conversationPath(suffix) {
    return 'api/conversations/' + encodeURIComponent(state.id) + (suffix || '');
  }

  // --- The cookie ---------------------------------------------------------

  function readCookie() {
    for (const part of document.cookie.split(';')) {
      const [name, ...rest] = part.trim().split('=');
      if (name === COOKIE) return decodeURIComponent(rest.join('='));
    }
    return null;
  }

  function writeCookie(id) {
    const secure = location.protocol === 'https:' ? '; Secure' : '';
    document.cookie = COOKIE + '=' + encodeURIComponent(id) + '; path=/; SameSite=Strict' + secure;
  }

  function forgetCookie() {
    document.cookie = COOKIE + '=; path=/; SameSite=Strict; Max-Age=0';
  }

  // --- The dialogue view --------------------------------------------------

  function colourOr(value, fallback) {
    return typeof value === 'string' && COLOUR.test(value) ? value : fallback;
  }

  function applyColours(colours) {
    const c = colours || {};
    state.colours = {
      user: colourOr(c.user, '#000000'),
      cpu: colourOr(c.cpu, '#000000'),
      remark: colourOr(c.remark, '#000000'),
      background: colourOr(c.background, '#c0c0c0'),
    };
    // Through the style object, which the content security policy allows.
    document.documentElement.style.setProperty('--background', state.colours.background);
    document.documentElement.style.setProperty('--view', state.colours.background);
  }

  function appendLine(text, colour) {
    const line = document.createElement('p');
    line.className = 'line';
    line.textContent = typeof text === 'string' ? text : '';
    line.style.color = colourOr(colour, '#000000');
    view.appendChild(line);
    line.scrollIntoView({ block: 'end' });
    updateControls();
  }

  function removeLastLine() {
    const last = view.lastElementChild;
    if (last === null) return;
    const text = last.textContent;
    view.removeChild(last);
    // The log announces additions only; a removal is said here.
    showHint(text === '' ? 'Убрана пустая строка.' : 'Убрана строка: ' + text);
    updateControls();
  }

  function clearView() {
    view.replaceChildren();
    view.classList.remove('fading');
    updateControls();
  }

  // --- Controls -----------------------------------------------------------

  function updateControls() {
    const open = state.id !== null && !state.ended;
    const hasText = field.value !== '';
    field.disabled = !open;
    sendButton.disabled = !open || state.busy || !hasText;
    layoutButton.disabled = !open || state.busy || !hasText;
    undoButton.disabled = !open || state.busy || view.childElementCount === 0;
    newButton.disabled = !open || state.busy;
    endButton.disabled = !open || state.busy;
    ended.hidden = !state.ended;
  }

  // Runs one request at a time: the view must change in the order the
  // server saw the commands.
  async function exclusive(work) {
    if (state.busy) return;
    state.busy = true;
    updateControls();
    try {
      await work();
    } catch (e) {
      if (e instanceof ApiError && e.status === 404 && state.id !== null) {
        conversationLost(e.message);
      } else if (state.id === null) {
        // No conversation to talk in: say why and offer to try again.
        showError(e instanceof ApiError ? e.message : 'Ошибка страницы: ' + e);
        finish('Разговор не начат.');
      } else {
        showError(e instanceof ApiError ? e.message : 'Ошибка страницы: ' + e);
      }
    } finally {
      state.busy = false;
      updateControls();
      if (!state.ended) field.focus();
    }
  }

  // --- Idle remarks -------------------------------------------------------

  function listen() {
    stopListening();
    const source = new EventSource(conversationPath('/events'));
    source.addEventListener('remark', (event) => {
      let remark;
      try {
        remark = JSON.parse(event.data);
      } catch (e) {
        return;
      }
      if (remark && typeof remark.text === 'string' && !state.ended) {
        appendLine(remark.text, colourOr(remark.colour, state.colours.remark));
      }
    });
    source.addEventListener('error', () => {
      // The browser reconnects by itself; it gives up when the server
      // refuses, most often because it has dropped the conversation.
      if (source.readyState !== EventSource.CLOSED || state.events !== source) return;
      stopListening();
      if (state.busy || state.ended) return;
      api('GET', conversationPath()).then(
        () => showError('Замечания компьютера не приходят: поток событий закрыт.'),
        (e) => {
          if (state.ended || state.busy) return;
          if (e instanceof ApiError && e.status === 404) conversationLost(e.message);
          else showError(e.message);
        });
    });
    state.events = source;
  }

  function stopListening() {
    if (state.events !== null) {
      state.events.close();
      state.events = null;
    }
  }

  // --- The conversation ---------------------------------------------------

  async function startConversation() {
    const created = await api('POST', 'api/conversations');
    if (typeof created.id !== 'string' || created.id === '') {
      throw new ApiError(0, 'Сервер не назвал разговор.');
    }
    state.id = created.id;
    state.ended = false;
    applyColours(created.colours);
    writeCookie(state.id);
    clearView();
    listen();
  }

  // Picks up the conversation named in the cookie, as it stood, or starts
  // a new one when the server no longer knows it.
  async function resume() {
    const id = readCookie();
    if (id) {
      state.id = id;
      try {
        const saved = await api('GET', conversationPath());
        clearView();
        for (const line of Array.isArray(saved.lines) ? saved.lines : []) {
          if (line && typeof line === 'object') appendLine(line.text, line.colour);
        }
        if (saved.colours) applyColours(saved.colours);
        listen();
        return;
      } catch (e) {
        state.id = null;
        if (!(e instanceof ApiError && e.status === 404)) throw e;
      }
    }
    await startConversation();
  }

  // The conversation is over: the panel offers a new one, and its button,
  // focused, reads the message out (aria-describedby).
  function finish(message) {
    state.ended = true;
    stopListening();
    forgetCookie();
    say(endedText, message);
    updateControls();
    againButton.focus();
  }

  function conversationLost(reason) {
    finish(reason + ' Начните новый разговор.');
  }

  function farewell() {
    state.ended = true;
    stopListening();
    updateControls();
    const reduced = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    view.classList.add('fading');
    window.setTimeout(() => finish('Компьютер попрощался. Разговор окончен.'), reduced ? 0 : FADE_MS);
  }

  // --- Commands -----------------------------------------------------------

  function send() {
    const text = field.value;
    if (text === '') return;
    const checked = filterPhrase(text, text.length);
    const refused = checked.leftOut.concat([...text].filter((c) => c === '^'));
    if (refused.length > 0) {
      // The "^" separates a question from its answers in the knowledge
      // base; it may stand in the field only for E/R to turn into ":".
      showHint(refusedMessage(refused));
      field.focus();
      return;
    }
    if ([...checked.kept].length > MAX_LENGTH) {
      showHint('Фраза длиннее ' + MAX_LENGTH + ' символов.');
      return;
    }
    exclusive(async () => {
      clearMessages();
      let turn;
      try {
        turn = await api('POST', conversationPath('/phrases'), { phrase: checked.kept });
      } catch (e) {
        if (e instanceof ApiError && e.status === 422) {
          showHint(e.message); // refused: the field keeps its text
          return;
        }
        throw e;
      }
      field.value = '';
      appendLine(turn.phrase, state.colours.user);
      appendLine(turn.reply, state.colours.cpu);
      // A farewell whose log block could not be written leaves the
      // conversation open, as the window stays when its log fails.
      const failure = typeof turn.error === 'string' ? turn.error : '';
      if (failure !== '') showError(failure);
      if (turn.farewell === true && failure === '') farewell();
    });
  }

  function undo() {
    if (view.childElementCount === 0) return;
    exclusive(async () => {
      clearMessages();
      await api('POST', conversationPath('/undo'), {});
      removeLastLine();
    });
  }

  function newDialogue() {
    exclusive(async () => {
      clearMessages();
      await api('POST', conversationPath('/new'), {});
      field.value = '';
      clearView();
      showHint('Начат новый диалог.');
    });
  }

  function end() {
    exclusive(async () => {
      clearMessages();
      await api('POST', conversationPath('/end'), {});
      finish('Разговор окончен и записан в журнал.');
    });
  }

  function convertLayout() {
    const text = field.value;
    if (text === '') return;
    exclusive(async () => {
      clearMessages();
      const converted = await api('POST', 'api/layout', { text });
      if (typeof converted.text !== 'string') throw new ApiError(0, 'Сервер прислал непонятный ответ.');
      const checked = filterPhrase(converted.text, converted.text.length);
      field.value = checked.kept.slice(0, MAX_LENGTH);
      if (checked.leftOut.length > 0) showHint(refusedMessage(checked.leftOut));
      field.setSelectionRange(field.value.length, field.value.length);
    });
  }

  function startAgain() {
    exclusive(async () => {
      clearMessages();
      await startConversation();
      field.value = '';
      showHint('Начат новый разговор.');
    });
  }

  // --- Wiring -------------------------------------------------------------

  field.addEventListener('input', () => {
    const caret = field.selectionStart === null ? field.value.length : field.selectionStart;
    const checked = filterPhrase(field.value, caret);
    if (checked.kept !== field.value) {
      field.value = checked.kept;
      field.setSelectionRange(checked.caret, checked.caret);
    }
    if (checked.leftOut.length > 0) showHint(refusedMessage(checked.leftOut));
    // The field's own limit stops typing and pastes, but not every way in.
    if (field.value.length > MAX_LENGTH) {
      field.value = field.value.slice(0, MAX_LENGTH);
      showHint('Фраза не длиннее ' + MAX_LENGTH + ' символов.');
    }
    updateControls();
  });

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    send();
  });

  undoButton.addEventListener('click', undo);
  layoutButton.addEventListener('click', convertLayout);
  newButton.addEventListener('click', newDialogue);
  endButton.addEventListener('click', end);
  againButton.addEventListener('click', startAgain);

  // The window's keys: Insert sends, Ctrl+Z takes back the last line (not
  // the field's own text undo, as in the window).
  document.addEventListener('keydown', (event) => {
    if (state.ended || event.altKey || event.metaKey) return;
    if (event.key === 'Insert' && !event.ctrlKey && !event.shiftKey) {
      event.preventDefault();
      if (!sendButton.disabled) send();
    } else if ((event.key === 'z' || event.key === 'Z' || event.code === 'KeyZ') &&
               event.ctrlKey && !event.shiftKey) {
      event.preventDefault();
      if (!undoButton.disabled) undo();
    }
  });

  window.addEventListener('pagehide', stopListening);

  // Until the conversation is known, every control waits.
  updateControls();
  exclusive(resume);
})();
