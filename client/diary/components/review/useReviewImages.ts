// Pictures in a review: uploading picked or pasted ones, plain-text pasting, the menu on a
// picture (size, caption, removal) and pictures that fail to load.
import type { EditorView } from '@tiptap/pm/view'
import { ref } from 'vue'
import { useI18n } from 'vue-i18n'
import { getFullUrl } from '@/core/api/assetUrl'
import { refusalText } from '@/core/api/failureText'
import { uploadApi } from '@/core/api/uploadApi'
import { toast } from '@/core/toast'
import { insertImage } from '../../editor/commands'
import { compressImage } from '../../imageCompression'
import type { ReviewDocument } from './useReviewDocument'

/** Where the picture menu is open, and on which picture. */
export interface ImageMenuState {
  x: number
  y: number
  pos: number
  hasCaption: boolean
}

export type ImageAction = { size?: string; caption?: boolean; remove?: boolean }

export function useReviewImages(doc: ReviewDocument) {
  const { t } = useI18n()
  const k = (key: string) => t(`dailyReviewEditor.${key}`)
  const { editor, mode } = doc
  const uploading = ref(false)
  const imageMenu = ref<ImageMenuState | null>(null)

  async function uploadImages(files: File[], pasted = false) {
    if (!editor.value || files.length === 0) return
    uploading.value = true
    try {
      for (const file of files) {
        const body = await uploadApi.uploadImage(await compressImage(file))
        if (!body.success || !body.data?.imagePath) throw new Error(refusalText(body) || k('uploadFailed'))
        if (!editor.value) return
        const src = getFullUrl(body.data.imagePath)
        const alt = body.data.originalName || k('imageAlt')
        if (mode.value === 'markdown') doc.insertMarkdown(`\n![${alt.replace(/[[\]]/g, '')}](${src})\n`)
        else insertImage(editor.value, src, alt)
      }
      toast.success(k(pasted ? 'pasteSuccess' : 'imageUploadSuccess'))
    } catch {
      toast.error(k(pasted ? 'pasteFailed' : 'imageUploadFailed'))
    } finally {
      uploading.value = false
    }
  }

  function onFilesPicked(event: Event) {
    const input = event.target as HTMLInputElement
    const files = Array.from(input.files ?? [])
    input.value = ''
    void uploadImages(files)
  }

  function handlePaste(_view: EditorView, event: ClipboardEvent): boolean {
    const files = Array.from(event.clipboardData?.files ?? []).filter((f) => f.type.startsWith('image/'))
    if (files.length) {
      void uploadImages(files, true)
      return true
    }
    const text = event.clipboardData?.getData('text/plain') ?? ''
    if (!text || !editor.value) return false
    // Only the plain text of a paste comes in, one paragraph per line.
    const lines = text.replace(/\r\n?/g, '\n').split('\n')
    if (lines.length === 1) editor.value.chain().focus().insertContent({ type: 'text', text }).run()
    else
      editor.value
        .chain()
        .focus()
        .insertContent(
          lines.map((line) => ({ type: 'paragraph', content: line ? [{ type: 'text', text: line }] : [] })),
        )
        .run()
    return true
  }

  function openImageMenu(view: EditorView, event: MouseEvent): boolean {
    const container = (event.target as HTMLElement | null)?.closest('[data-image-container]')
    if (!container) return false
    event.preventDefault()
    let found = -1
    let hasCaption = false
    view.state.doc.descendants((node, pos) => {
      if (found < 0 && node.type.name === 'reviewImage' && view.nodeDOM(pos) === container) {
        found = pos
        hasCaption = Boolean(node.attrs.caption)
      }
      return found < 0
    })
    if (found < 0) return false
    imageMenu.value = { x: event.clientX, y: event.clientY, pos: found, hasCaption }
    return true
  }

  function imageAction(action: ImageAction) {
    const menu = imageMenu.value
    imageMenu.value = null
    if (!menu || !editor.value) return
    const chain = editor.value.chain().focus().setNodeSelection(menu.pos)
    if (action.size) chain.updateAttributes('reviewImage', { scale: action.size }).run()
    else if (action.caption) {
      const current = editor.value.state.doc.nodeAt(menu.pos)?.attrs.caption ?? ''
      const answer = window.prompt(k('captionPrompt'), current)
      if (answer === null) return
      chain.updateAttributes('reviewImage', { caption: answer.trim() }).run()
    } else if (action.remove) {
      if (!window.confirm(k('deleteImageConfirm'))) return
      chain.deleteSelection().run()
    }
  }

  function markBrokenImage(event: Event) {
    const img = event.target
    if (img instanceof HTMLImageElement) {
      img.classList.add('broken')
      img.alt = k('imageLoadFailed')
    }
  }

  return { uploading, imageMenu, onFilesPicked, handlePaste, openImageMenu, imageAction, markBrokenImage }
}
