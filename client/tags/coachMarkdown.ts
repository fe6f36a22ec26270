/**
 * The tag coach's Markdown as safe HTML: code fences dropped, line breaks and
 * links kept, raw HTML shown as text, and the result sanitised.
 */
import DOMPurify from 'dompurify'
import { Marked } from 'marked'

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
}

const coachMarked = new Marked({
  gfm: true,
  breaks: true,
  renderer: {
    // Raw HTML in the analysis is shown as text, never interpreted.
    html: ({ text }) => escapeHtml(text),
  },
})

export function renderCoachAnalysis(markdown: string): string {
  const withoutFences = markdown.replace(/^\s*(```|~~~).*$/gm, '')
  const html = coachMarked.parse(withoutFences, { async: false })
  return DOMPurify.sanitize(html, { USE_PROFILES: { html: true } })
}
