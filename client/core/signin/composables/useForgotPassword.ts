import { onBeforeUnmount, reactive } from 'vue'
import { authApi } from '@/core/auth/api'
import { noticeText } from '@/core/api/failureText'
import { t } from '@/core/i18n'
import { toast } from '@/core/toast'
import { errorText, statusOf } from '../failures'
import { emailProblem, refusal } from '../rules'

export const RESET_DIALOG_CLOSE_DELAY_MS = 3000

/** The forgotten-password dialog of the sign-in page: asks the service to mail a reset link. */
export function useForgotPassword() {
  const dialog = reactive({ open: false, email: '', error: '', result: '', sending: false })
  let closeTimer: ReturnType<typeof setTimeout> | undefined

  function clearFields(): void {
    dialog.email = ''
    dialog.error = ''
    dialog.result = ''
  }

  function open(email = ''): void {
    if (closeTimer !== undefined) clearTimeout(closeTimer)
    clearFields()
    dialog.email = email
    dialog.open = true
  }

  function close(): void {
    if (closeTimer !== undefined) clearTimeout(closeTimer)
    closeTimer = undefined
    dialog.open = false
    clearFields()
  }

  async function send(): Promise<void> {
    dialog.result = ''
    const problem = emailProblem(dialog.email)
    dialog.error = problem ? t(problem) : ''
    if (problem || dialog.sending) return
    dialog.sending = true
    try {
      const body = await authApi.forgotPassword(dialog.email.trim())
      if (!body.success) throw refusal(body, t('auth.sendFailed'))
      dialog.result = noticeText(body.data?.message, t('auth.resetEmailSent'))
      toast.success(t('auth.resetEmailSentSuccess'))
      closeTimer = setTimeout(close, RESET_DIALOG_CLOSE_DELAY_MS)
    } catch (failure) {
      const status = statusOf(failure)
      if (status === 404) dialog.error = t('auth.emailNotRegistered')
      else if (status === 429) dialog.error = t('auth.tooManyRequests')
      else dialog.error = errorText(failure, t('auth.sendFailed'))
      toast.error(dialog.error)
    } finally {
      dialog.sending = false
    }
  }

  onBeforeUnmount(() => {
    if (closeTimer !== undefined) clearTimeout(closeTimer)
  })

  return { dialog, open, close, send }
}
