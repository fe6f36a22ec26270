// The text being written: the rich-text editor, or the same text as Markdown, its HTML and its
// word count, and switching between the two forms without it counting as a change.
import type { Editor } from '@tiptap/vue-3'
import { computed, nextTick, ref, shallowRef } from 'vue'
import { absoluteImages, countWords } from '../../reviewHtml'
import { htmlToMarkdown, markdownToHtml } from '../../reviewMarkdown'

export type ReviewMode = 'richtext' | 'markdown'

function textOf(html: string): string {
  return new DOMParser().parseFromString(html, 'text/html').body.textContent ?? ''
}

export function useReviewDocument(options: {
  /** The Markdown text area while it is shown. */
  markdownArea: () => HTMLTextAreaElement | null
  /** Called after every change the user makes, in either form. */
  changed: () => void
}) {
  const editor = shallowRef<Editor | null>(null)
  const mode = ref<ReviewMode>('richtext')
  const markdown = ref('')
  // The Markdown as it was written from the editor, and that editor's HTML: unchanged Markdown
  // stands for that HTML, so merely switching modes is never a change to save.
  let markdownFrom = { text: '', html: '' }
  const html = ref('')
  const wordCount = ref(0)

  function richTextHtml(): string {
    return editor.value?.getHTML() ?? ''
  }

  /** The HTML being edited: the editor's, or in Markdown mode the Markdown rendered. */
  function editorHtml(): string {
    if (!editor.value) return ''
    if (mode.value === 'richtext') return richTextHtml()
    return markdown.value === markdownFrom.text ? markdownFrom.html : markdownToHtml(markdown.value)
  }

  const markdownPreview = computed(() => (mode.value === 'markdown' ? markdownToHtml(markdown.value) : ''))

  /** Takes in what the editor now holds (without counting it as a change). */
  function refresh() {
    html.value = editorHtml()
    wordCount.value = countWords(editor.value?.getText() ?? '')
  }

  function onUpdate() {
    if (mode.value === 'markdown') return
    refresh()
    options.changed()
  }

  function onMarkdownInput() {
    html.value = editorHtml()
    wordCount.value = countWords(textOf(html.value))
    options.changed()
  }

  function switchMode(next: ReviewMode) {
    if (!editor.value || next === mode.value) return
    if (next === 'markdown') {
      const current = richTextHtml()
      markdown.value = htmlToMarkdown(current)
      markdownFrom = { text: markdown.value, html: current }
      mode.value = 'markdown'
      void nextTick(() => options.markdownArea()?.focus())
    } else {
      const html = editorHtml()
      mode.value = 'richtext'
      editor.value.commands.setContent(absoluteImages(html), { emitUpdate: false })
      editor.value.commands.focus('end')
      onUpdate()
    }
  }

  /** Puts text at the Markdown caret. */
  function insertMarkdown(text: string) {
    const area = options.markdownArea()
    const at = area?.selectionStart ?? markdown.value.length
    const end = area?.selectionEnd ?? at
    markdown.value = markdown.value.slice(0, at) + text + markdown.value.slice(end)
    onMarkdownInput()
    void nextTick(() => {
      area?.focus()
      area?.setSelectionRange(at + text.length, at + text.length)
    })
  }

  /** Puts written HTML in as Markdown, in place of the text or after it. */
  function putMarkdown(written: string, replace: boolean) {
    const text = htmlToMarkdown(written)
    markdown.value = replace || !markdown.value.trim() ? text : `${markdown.value}\n\n${text}`
    onMarkdownInput()
  }

  /** Back to the rich-text form with nothing in Markdown, as a newly opened editor starts. */
  function resetMode() {
    mode.value = 'richtext'
    markdown.value = ''
  }

  return {
    editor,
    mode,
    markdown,
    html,
    wordCount,
    markdownPreview,
    editorHtml,
    refresh,
    onUpdate,
    onMarkdownInput,
    switchMode,
    insertMarkdown,
    putMarkdown,
    resetMode,
  }
}

export type ReviewDocument = ReturnType<typeof useReviewDocument>
