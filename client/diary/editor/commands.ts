/**
 * The review editor's formatting commands, on a Tiptap editor: they follow the
 * editor's rules for an empty selection (the word around the caret for bold,
 * italic and underline; a sample text for colours and highlights).
 */
import type { Editor } from '@tiptap/vue-3'
import { TextSelection } from '@tiptap/pm/state'
import type { ImageAlign } from './extensions'

export const TEXT_COLORS = [
  { key: 'colorRed', value: '#dc3545' },
  { key: 'colorBlue', value: '#0d6efd' },
  { key: 'colorGreen', value: '#198754' },
  { key: 'colorOrange', value: '#fd7e14' },
  { key: 'colorPurple', value: '#6f42c1' },
  { key: 'colorDarkGray', value: '#495057' },
] as const

export const HIGHLIGHT_COLORS = [
  { key: 'bgYellow', value: '#fff3cd' },
  { key: 'bgGreen', value: '#d4edda' },
  { key: 'bgBlue', value: '#d1ecf1' },
  { key: 'bgPink', value: '#f8d7da' },
  { key: 'bgPurple', value: '#e2d9f3' },
  { key: 'bgOrange', value: '#ffeaa7' },
] as const

/** With an empty selection inside a word, selects the run of non-space characters around the caret. */
export function selectWordAtCaret(editor: Editor): void {
  const { state } = editor
  const { selection } = state
  if (!selection.empty) return
  const $pos = selection.$from
  const text = $pos.parent.textContent
  const offset = $pos.parentOffset
  let from = offset
  let to = offset
  while (from > 0 && !/\s/.test(text[from - 1])) from -= 1
  while (to < text.length && !/\s/.test(text[to])) to += 1
  if (from === to) return
  const start = $pos.start()
  editor.view.dispatch(state.tr.setSelection(TextSelection.create(state.doc, start + from, start + to)))
}

export type InlineMark = 'bold' | 'italic' | 'underline'

export function toggleInline(editor: Editor, mark: InlineMark): void {
  selectWordAtCaret(editor)
  const chain = editor.chain().focus()
  if (mark === 'bold') chain.toggleBold().run()
  else if (mark === 'italic') chain.toggleItalic().run()
  else chain.toggleUnderline().run()
}

/** Inserts `sample` with the mark and selects it. */
function insertMarked(editor: Editor, sample: string, markName: string, attrs: Record<string, string>): void {
  const from = editor.state.selection.from
  editor
    .chain()
    .focus()
    .insertContent({ type: 'text', text: sample, marks: [{ type: markName, attrs }] })
    .setTextSelection({ from, to: from + sample.length })
    .run()
}

export function applyTextColor(editor: Editor, color: string, sample: string): void {
  if (editor.state.selection.empty) insertMarked(editor, sample, 'textColor', { color })
  else editor.chain().focus().setMark('textColor', { color }).run()
}

export function applyHighlight(editor: Editor, color: string, sample: string): void {
  if (editor.state.selection.empty) insertMarked(editor, sample, 'reviewHighlight', { color })
  // Setting the mark over the selection replaces highlights inside it, and
  // recolours a highlight whose text is exactly the selection.
  else editor.chain().focus().unsetMark('reviewHighlight').setMark('reviewHighlight', { color }).run()
}

export function clearHighlight(editor: Editor): void {
  editor.chain().focus().extendMarkRange('reviewHighlight').unsetMark('reviewHighlight').run()
}

export function toggleQuote(editor: Editor, placeholder: string): void {
  if (editor.isActive('blockquote') || !editor.state.selection.empty) {
    editor.chain().focus().toggleBlockquote().run()
    return
  }
  editor
    .chain()
    .focus()
    .insertContent({
      type: 'blockquote',
      content: [{ type: 'paragraph', content: [{ type: 'text', text: placeholder }] }],
    })
    .run()
}

export function alignImageOrParagraph(editor: Editor, align: ImageAlign): void {
  if (editor.isActive('reviewImage')) {
    editor.chain().focus().updateAttributes('reviewImage', { align }).run()
    return
  }
  const chain = editor.chain().focus()
  chain
    .updateAttributes('paragraph', { textAlign: align })
    .updateAttributes('heading', { textAlign: align })
    .run()
}

export function insertImage(editor: Editor, src: string, alt: string): void {
  editor
    .chain()
    .focus()
    .insertContent([{ type: 'reviewImage', attrs: { src, alt, scale: '75' } }, { type: 'paragraph' }])
    .run()
}
