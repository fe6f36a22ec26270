// Writing into the capture field: the caret the pickers write at (kept while they hold the
// focus), typed text carried through the time fields, and a tag or a range put at the caret.
import { nextTick, type Ref } from 'vue'
import { insertTagAt, writeRangeOnLine, type ClockRange } from './leadingRange'
import type { useTimeFields } from './useTimeFields'

interface CaptureTextOptions {
  field: Ref<HTMLTextAreaElement | null>
  text: () => string
  /** The canvas entry: the field shows the text without its leading range. */
  entryMode: () => boolean
  shownText: () => string
  time: ReturnType<typeof useTimeFields>
  writeText: (value: string) => void
}

export function useCaptureText({ field, text, entryMode, shownText, time, writeText }: CaptureTextOptions) {
  // Where the caret was when the field was last used; the pickers write there after taking focus.
  let lastCaret: number | null = null
  function rememberCaret(): void {
    if (field.value) lastCaret = field.value.selectionStart
  }

  function placeCaret(caret: number): void {
    void nextTick(() => {
      const el = field.value
      if (!el) return
      el.focus()
      el.setSelectionRange(caret, caret)
      lastCaret = caret
    })
  }

  function onInput(target: HTMLTextAreaElement): void {
    writeText(time.textFromInput(target.value))
    rememberCaret()
    if (entryMode()) {
      // The page may hold the same line as before (a range retyped); the field must still drop it.
      void nextTick(() => {
        if (field.value && field.value.value !== shownText()) field.value.value = shownText()
      })
    }
  }

  function insertTag(tag: string): void {
    if (entryMode()) {
      const rest = `${shownText()} #${tag}`
      writeText(time.textFromInput(rest))
      placeCaret(rest.length)
      return
    }
    const next = insertTagAt(text(), lastCaret ?? text().length, tag)
    writeText(next.text)
    placeCaret(next.caret)
  }

  function writeRange(range: ClockRange): void {
    const next = writeRangeOnLine(text(), lastCaret ?? text().length, range)
    writeText(next.text)
    placeCaret(next.caret)
  }

  return { rememberCaret, onInput, insertTag, writeRange }
}
