import { computed, reactive } from 'vue'
import { authApi } from '@/core/auth/api'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'

export interface CaptchaState {
  id: string
  svg: string
  loading: boolean
}

/**
 * The service's arithmetic captcha. The picture is shown through an <img> data URI, never as live
 * markup, so nothing inside the service's SVG can run in the page.
 */
export function useCaptcha() {
  const captcha = reactive<CaptchaState>({ id: '', svg: '', loading: false })
  const imageUrl = computed(() =>
    captcha.svg ? `data:image/svg+xml;charset=utf-8,${encodeURIComponent(captcha.svg)}` : '',
  )
  const loaded = computed(() => captcha.id !== '' && captcha.svg !== '')
  // Only the newest request may fill the picture: a slow older reply would show a spent question.
  let sequence = 0

  async function load(): Promise<boolean> {
    const mine = ++sequence
    captcha.loading = true
    try {
      const body = await authApi.generateCaptcha()
      if (mine !== sequence) return false
      if (!body.success || !body.data?.captchaId || !body.data.captchaSvg) throw new Error('no captcha')
      captcha.id = body.data.captchaId
      captcha.svg = body.data.captchaSvg
      return true
    } catch {
      if (mine !== sequence) return false
      captcha.id = ''
      captcha.svg = ''
      toast.error(t('auth.captchaLoadFailed'))
      return false
    } finally {
      if (mine === sequence) captcha.loading = false
    }
  }

  function clear(): void {
    sequence++
    captcha.id = ''
    captcha.svg = ''
    captcha.loading = false
  }

  return { captcha, imageUrl, loaded, load, clear }
}
