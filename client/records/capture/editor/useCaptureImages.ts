// The images attached to the capture box: checked, shrunk and uploaded one by one. Uploads that
// are still running count towards the limit, so that two quick pastes cannot pass it together.

import { computed, ref } from 'vue'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { askConfirm } from '@/core/choice'
import { useAuthStore } from '@/core/auth/store'
import { uploadApi } from '@/core/api/uploadApi'
import { MAX_CAPTURE_IMAGES } from '../saveRequest'
import { checkImageCount, isImageFile } from './imageRules'
import { prepareImage } from './imageCodec'

export type ImageSource = 'paste' | 'pick' | 'drop'

export interface CaptureImagesOptions {
  prepare?: (file: File) => Promise<Blob>
  upload?: typeof uploadApi.uploadImage
}

export function useCaptureImages(options: CaptureImagesOptions = {}) {
  const prepare = options.prepare ?? prepareImage
  const upload = options.upload ?? ((file, opts) => uploadApi.uploadImage(file, opts))
  const auth = useAuthStore()

  const paths = ref<string[]>([])
  const pending = ref(0)
  const uploading = computed(() => pending.value > 0)
  const full = computed(() => paths.value.length + pending.value >= MAX_CAPTURE_IMAGES)
  // Bumped by reset: uploads started before it must not land in the emptied box.
  let generation = 0

  async function uploadOne(file: File, started: number): Promise<void> {
    const scope = auth.captureAccountScope()
    try {
      const body = await upload(await prepare(file), { token: scope.token ?? undefined })
      const path = body?.success ? body.data?.imagePath : undefined
      if (typeof path !== 'string' || !path) throw new Error('no image path')
      if (started !== generation || !auth.isAccountScopeCurrent(scope)) return
      paths.value = [...paths.value, path]
    } catch {
      if (started === generation) toast.error(t('recordPage.editor.images.uploadFailed'))
    } finally {
      if (started === generation) pending.value -= 1
    }
  }

  /** Attaches the images among `files`; refuses the whole batch when it would pass the limit. */
  async function add(files: readonly File[], source: ImageSource): Promise<void> {
    if (!files.length) return
    const images: File[] = []
    for (const file of files) {
      if (isImageFile(file)) images.push(file)
      else toast.error(t('recordPage.editor.images.notImage', { name: file.name }))
    }
    if (!images.length) return
    const current = paths.value.length + pending.value
    const problem = checkImageCount(current, images.length, source === 'paste')
    if (problem?.kind === 'pasteTooMany') {
      toast.warning(
        `${t('recordPage.editor.images.limitPasteHead')}\n${t('recordPage.editor.images.limitPasteCounts', {
          current: problem.current,
          paste: problem.paste,
        })}`,
      )
      return
    }
    if (problem) {
      toast.warning(t('recordPage.editor.images.limit'))
      return
    }
    const started = generation
    pending.value += images.length
    // One after another, so the thumbnails keep the order the files came in.
    for (const file of images) {
      if (started !== generation) break
      await uploadOne(file, started)
    }
  }

  async function remove(index: number): Promise<void> {
    const path = paths.value[index]
    if (path === undefined) return
    const sure = await askConfirm({
      message: t('recordPage.editor.images.confirmRemove'),
      confirm: t('recordPage.editor.images.remove'),
      cancel: t('recordPage.editor.cancel'),
      danger: true,
    })
    if (sure) paths.value = paths.value.filter((entry, at) => !(at === index && entry === path))
  }

  function reset(): void {
    generation += 1
    paths.value = []
    pending.value = 0
  }

  return { paths, pending, uploading, full, add, remove, reset }
}
