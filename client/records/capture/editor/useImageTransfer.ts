// Images reaching the box from outside: pasted from the clipboard or dropped onto it.

import { ref } from 'vue'
import type { useCaptureImages } from './useCaptureImages'

type CaptureImages = Pick<ReturnType<typeof useCaptureImages>, 'add'>

export function useImageTransfer(images: CaptureImages) {
  const dragging = ref(false)

  function imageFiles(list: DataTransferItemList | null | undefined): File[] {
    return Array.from(list ?? [])
      .filter((item) => item.kind === 'file')
      .map((item) => item.getAsFile())
      .filter((file): file is File => file !== null)
  }

  function onPaste(event: ClipboardEvent): void {
    const data = event.clipboardData
    const files = imageFiles(data?.items)
    // Office programs put a picture of the copied text beside the text itself; the text wins.
    if (!files.length || data?.getData('text/plain')) return
    event.preventDefault()
    void images.add(files, 'paste')
  }

  function hasFiles(event: DragEvent): boolean {
    return Array.from(event.dataTransfer?.types ?? []).includes('Files')
  }
  function onDragOver(event: DragEvent): void {
    if (!hasFiles(event)) return
    event.preventDefault()
    dragging.value = true
  }
  function onDragLeave(event: DragEvent): void {
    const section = event.currentTarget as HTMLElement
    if (!(event.relatedTarget instanceof Node) || !section.contains(event.relatedTarget))
      dragging.value = false
  }
  function onDrop(event: DragEvent): void {
    dragging.value = false
    if (!hasFiles(event)) return
    event.preventDefault()
    void images.add(Array.from(event.dataTransfer?.files ?? []), 'drop')
  }

  return { dragging, onPaste, onDragOver, onDragLeave, onDrop }
}
