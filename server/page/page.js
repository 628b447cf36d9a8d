// A first page: starts a conversation and shows the lines as text.
"use strict";
(async () => {
  const view = document.getElementById("dialogue");
  const form = document.getElementById("say");
  const field = document.getElementById("phrase");
  const started = await fetch("/api/conversations", { method: "POST" });
  const { id } = await started.json();
  const show = (text, colour) => {
    const line = document.createElement("li");
    line.textContent = text;
    line.style.color = colour;
    view.append(line);
  };
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const answer = await fetch(`/api/conversations/${id}/phrases`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ phrase: field.value }),
    });
    const body = await answer.json();
    if (!answer.ok) { show(body.error, "#800000"); return; }
    show(body.phrase, "#000000");
    show(body.reply, "#000000");
    field.value = "";
  });
})();
